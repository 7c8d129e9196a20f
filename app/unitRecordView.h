#pragma once

#include <cstdint>
#include <vector>

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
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

// A flat list of rows over records of one list; the subclass says what a cell shows.
class TRecordModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    TRecordModel(std::uint8_t marker, int columns, QObject* parent);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

    // Appends a row for the record, whose Tag takes the row's handle; answers the row.
    int AppendRow(TNamedObject* record);
    // False when no row has that handle.
    bool RemoveRowOf(std::uintptr_t handle);
    void RemoveAll();
    // Null out of range.
    [[nodiscard]] TNamedObject* RecordAt(int row) const;
    [[nodiscard]] const std::vector<TViewRow>& Rows() const { return FRows; }

protected:
    // Only called for rows that have a record.
    [[nodiscard]] virtual QVariant CellData(const TViewRow& row, int column, int role) const = 0;

private:
    std::uint8_t Marker;
    int Columns;
    std::uintptr_t NextHandle = 1;
    std::vector<TViewRow> FRows;
};

// The list view both pages use: rows follow the notices of the window's list, backgrounds
// alternate between the base and the shaded row colour, from the base colour on row 0.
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

    [[nodiscard]] TRecordModel& Model() const { return *RecordModel; }
    [[nodiscard]] int RowCount() const { return RecordModel->rowCount(); }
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
    // it clamps to the view's range.
    [[nodiscard]] int OffsetY() const;
    void SetOffsetY(int offset);

signals:
    // A double click anywhere in the view, on a row or not.
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TRecordModel* RecordModel;
    TColor FBaseRowColor = RgbColor(255, 255, 255);
    TColor FShadedRowColor = RgbColor(240, 240, 240);
    TColor FFocusedSelectionColor = kSystemColorHighlight;
    TColor FUnfocusedSelectionColor = kSystemColorButtonFace;
    TColor FHotColor = kSystemColorHighlightText;
    bool ShowUnfocusedSelection = true;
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
