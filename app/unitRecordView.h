#pragma once

#include <cstdint>
#include <vector>

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

#include "app/unitColorRoutines.h"

namespace kestrix {

class TNamedObject;
class TSkinManager;

// Row markers: which kind of record a row shows.
inline constexpr std::uint8_t kRowMarkerIssue = 0;
inline constexpr std::uint8_t kRowMarkerPassword = 1;

// Height of every row in pixels; the mouse wheel scrolls by three of them.
inline constexpr int kDefaultNodeHeight = 18;

// What a row keeps: its marker and the record it shows (borrowed from the window's list).
struct TViewRow
{
    std::uint8_t Marker = 0;
    TNamedObject* Record = nullptr;
    std::uintptr_t Handle = 0;  // also in the record's Tag, to find the row when it goes
};

// A flat list of rows over records of one list; the subclass says what a cell shows. Appended
// rows wait until ShowPendingRows announces them to the views together, so a long run of
// appends costs the views one insertion.
class TRecordModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    TRecordModel(std::uint8_t marker, int columns, QObject* parent);

    // The rows announced so far; pending ones are not counted.
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    // None: a view without a header would otherwise expose numbers as column names.
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

    // Appends a pending row for the record, whose Tag takes the row's handle; answers the row.
    int AppendRow(TNamedObject* record);
    // Announces the pending rows in one insertion.
    void ShowPendingRows();
    [[nodiscard]] int PendingCount() const { return static_cast<int>(FRows.size()) - Shown; }
    // False when no row has that handle; a pending row goes without a notice.
    bool RemoveRowOf(std::uintptr_t handle);
    void RemoveAll();
    // Null out of range; pending rows included.
    [[nodiscard]] TNamedObject* RecordAt(int row) const;
    // Every row, pending ones included.
    [[nodiscard]] const std::vector<TViewRow>& Rows() const { return FRows; }

protected:
    // Only called for rows that have a record.
    [[nodiscard]] virtual QVariant CellData(const TViewRow& row, int column, int role) const = 0;

private:
    std::uint8_t Marker;
    int Columns;
    std::uintptr_t NextHandle = 1;
    std::vector<TViewRow> FRows;
    int Shown = 0;  // FRows[0, Shown) are announced; the rest are pending
};

// The list view both pages use: rows follow the notices of the window's list, backgrounds
// alternate between the base and the shaded row colour, from the base colour on row 0.
//
// Notices arrive a row at a time, up to thousands in one turn of the event loop. Each "Added"
// makes its row the newest, which is to be the focused, selected and visible one; the view
// gathers the rows and applies that once, at the next turn of the event loop and at most once
// a frame, so the rows cost one insertion, one scroll and one repaint together. Whatever
// reads or changes the view's rows, selection or scroll position first applies what is pending:
// the answers below, the user's input and any change of the selection.
class TRecordView : public QTreeView
{
    Q_OBJECT

public:
    // Takes ownership of the model.
    TRecordView(TRecordModel* model, QWidget* parent);

    // What the window's list subscriber does with a notice: "Added" appends, selects, focuses
    // and shows the row; "Removing" deletes the record's row; "Clear" removes all rows.
    // Answers 0 (go on) always.
    std::uint8_t ListChanged(TNamedObject* record, std::int32_t code);
    void AddRow(TNamedObject* record);
    void RemoveRow(const TNamedObject* record);
    void ClearRows();
    // Applies the rows, selection and scrolling still pending from the notices.
    void ShowPending();
    // True when nothing is pending: what the view shows is what the notices said, its scroll
    // bar, viewport and scroll position included; later turns of the loop change none of it.
    [[nodiscard]] bool Settled() const;

    [[nodiscard]] TRecordModel& Model() const { return *RecordModel; }
    // Applies what is pending first, so the view's own state agrees with the answer.
    [[nodiscard]] int RowCount();
    // The two answers below hold what is pending without applying it: the window asks them
    // whenever its loop goes idle.
    [[nodiscard]] int SelectedCount() const;
    // The record of the first selected row; null when none is selected or it has none.
    [[nodiscard]] TNamedObject* FirstSelectedRecord() const;
    // The records of all rows, first to last, rows without a record left out.
    [[nodiscard]] std::vector<TNamedObject*> RowRecords() const;

    void SetRowColors(TColor baseColor, TColor shadedColor);
    [[nodiscard]] TColor BaseRowColor() const { return FBaseRowColor; }
    [[nodiscard]] TColor ShadedRowColor() const { return FShadedRowColor; }
    [[nodiscard]] TColor RowColor(int row) const;
    // Background, selection and hot colours from the skin; the row colours stay the window's.
    void ApplySkin(const TSkinManager& skin);
    [[nodiscard]] TColor FocusedSelectionColor() const { return FFocusedSelectionColor; }
    [[nodiscard]] TColor UnfocusedSelectionColor() const { return FUnfocusedSelectionColor; }
    [[nodiscard]] TColor HotColor() const { return FHotColor; }
    // Off: the selection is shown only while the view has the focus.
    void SetShowUnfocusedSelection(bool show) { ShowUnfocusedSelection = show; }
    [[nodiscard]] bool SelectionShown() const;

    [[nodiscard]] int DefaultNodeHeight() const { return kDefaultNodeHeight; }
    [[nodiscard]] int HeaderHeight() const;
    // Vertical scroll position in pixels: 0 at the top, negative when scrolled down; setting
    // it clamps to the view's range. Both apply what is pending first.
    [[nodiscard]] int OffsetY();
    void SetOffsetY(int offset);

    // Tells a screen reader which row is current, if the view has the focus. Rows the view
    // follows as they are added are not reported one by one: the owner reports once they
    // have all come.
    void ReportCurrent();

signals:
    // A double click anywhere in the view, on a row or not, or Enter on the view.
    void DblClick();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    // Starts the timer that applies what is pending: at once when the last time was a frame
    // ago or longer, otherwise a frame after it.
    void SchedulePending();

    TRecordModel* RecordModel;
    QTimer PendingTimer;
    QElapsedTimer SinceApplied;  // since pending work was last applied
    bool FollowPending = false;  // the newest row is still to be focused, selected, shown
    bool Applying = false;       // ShowPending is at work
    TColor FBaseRowColor = RgbColor(255, 255, 255);
    TColor FShadedRowColor = RgbColor(240, 240, 240);
    TColor FFocusedSelectionColor = kSystemColorHighlight;
    TColor FUnfocusedSelectionColor = kSystemColorButtonFace;
    TColor FHotColor = kSystemColorHighlightText;
    bool ShowUnfocusedSelection = true;
};

// The view's selection: any change asked of it, by the user or by code, first applies the
// notices still pending, so that it comes after them as it did in time.
class TRecordSelectionModel final : public QItemSelectionModel
{
    Q_OBJECT

public:
    TRecordSelectionModel(TRecordModel* model, TRecordView* view);

    void setCurrentIndex(const QModelIndex& index,
                         QItemSelectionModel::SelectionFlags command) override;
    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection& selection,
                QItemSelectionModel::SelectionFlags command) override;
    void clear() override;
    void clearCurrentIndex() override;

private:
    TRecordView* View;
};

// Paints a cell: the row colour, the selection where it is shown, then icon and text.
class TRecordDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TRecordDelegate(TRecordView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override;

protected:
    // Runs after the cell has been drawn; the row colour is the one its background got.
    virtual void AfterCellPaint(QPainter& painter, const QRect& cell, const QModelIndex& index,
                                const QColor& rowColor) const;

    [[nodiscard]] TRecordView& View() const { return *Owner; }

private:
    TRecordView* Owner;
};

}  // namespace kestrix
