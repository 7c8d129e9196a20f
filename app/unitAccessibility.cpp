/*
 * Installs a factory that changes what screen readers get for three kinds of widget. A stacked
 * widget directly under a tab widget becomes a plain client. A scroll bar anywhere inside a
 * TRecordView gets an interface that reports itself not valid. A TRecordView becomes a table whose
 * children are cell interfaces, made on demand for each row and column. The table caches each
 * cell's registered id and deletes them all when the model changes or the table goes. Cells keep
 * only a guarded pointer to the view and a row and column, and read text, geometry and state from
 * the view's model at each query. Header cells use row -1 and come first among the children when
 * the header is shown.
 */
#include "app/unitAccessibility.h"

#include <algorithm>
#include <map>
#include <utility>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWindow>

#include "app/unitRecordView.h"

namespace kestrix {

namespace {

// The pages of a page control lie in a stack of their own; the tabs already say which page
// is shown, so the stack says nothing of itself.
class TPageAreaAccessible final : public QAccessibleWidget
{
public:
    // The Client role makes the stack a plain container.
    explicit TPageAreaAccessible(QWidget* area) : QAccessibleWidget(area, QAccessible::Client) {}
};

// The scroll bars of a list view: a reader walks the list's cells, which are the table's only
// children, and never meets them. Their moves would reach it all the same, two for each time
// the view follows a batch, many a second: an interface that is not valid keeps them back.
class TSilentScrollBarAccessible final : public QAccessibleWidget
{
public:
    explicit TSilentScrollBarAccessible(QScrollBar* bar)
        : QAccessibleWidget(bar, QAccessible::ScrollBar)
    {
    }
    // The base class would report a live bar as valid.
    [[nodiscard]] bool isValid() const override { return false; }
};

// Checks every ancestor, not only the direct parent, so a bar nested in intermediate containers of
// the view is still found.
[[nodiscard]] bool InRecordView(const QWidget* widget)
{
    for (const QWidget* parent = widget->parentWidget(); parent != nullptr;
         parent = parent->parentWidget()) {
        if (qobject_cast<const TRecordView*>(parent) != nullptr) {
            return true;
        }
    }
    return false;
}

// Row of a column header cell.
constexpr int kHeaderRow = -1;

// One cell of a list view, or one of its column headers: its text as its name, and as text a
// reader can spell character by character.
class TRecordCellAccessible final : public QAccessibleInterface,
                                    public QAccessibleTableCellInterface,
                                    public QAccessibleTextInterface
{
public:
    TRecordCellAccessible(TRecordView* view, int row, int column)
        : View(view), Row(row), Column(column)
    {
    }

    // The header row, -1, passes the row test, so a header cell stays valid as long as its column
    // exists. A cell whose row has gone, after rows are removed, turns invalid.
    [[nodiscard]] bool isValid() const override
    {
        return View != nullptr && Row < View->model()->rowCount() &&
               Column < View->model()->columnCount();
    }
    // A cell has no QObject of its own; it is identified through its table and its row and column.
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override
    {
        return View != nullptr ? View->window()->windowHandle() : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(View.data());
    }
    [[nodiscard]] QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* /*child*/) const override
    {
        return -1;
    }
    [[nodiscard]] QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override
    {
        return nullptr;
    }

    // Only the Name is given. A cell's AccessibleTextRole, when the model sets one, takes the
    // place of its displayed text.
    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid()) {
            return {};
        }
        if (Row == kHeaderRow) {
            return View->model()->headerData(Column, Qt::Horizontal).toString();
        }
        const QModelIndex index = Index();
        const QVariant spoken = index.data(Qt::AccessibleTextRole);
        return spoken.isValid() ? spoken.toString() : index.data().toString();
    }
    void setText(QAccessible::Text /*kind*/, const QString& /*text*/) override {}

    // Returned in global screen coordinates. A header cell is measured from the header's own
    // viewport, since the header lies outside the view's viewport.
    [[nodiscard]] QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        if (Row == kHeaderRow) {
            const QHeaderView* header = View->header();
            const QRect section(header->sectionViewportPosition(Column), 0,
                                header->sectionSize(Column), header->height());
            return QRect(header->viewport()->mapToGlobal(section.topLeft()), section.size());
        }
        const QRect cell = View->visualRect(Index());
        return QRect(View->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    [[nodiscard]] QAccessible::Role role() const override
    {
        if (Row == kHeaderRow) {
            return QAccessible::ColumnHeader;
        }
        // Matches the table's own role: with one column, the view is a List and its cells are
        // ListItems.
        return View != nullptr && View->model()->columnCount() > 1 ? QAccessible::Cell
                                                                   : QAccessible::ListItem;
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        if (Row == kHeaderRow) {
            state.invisible = View->isHeaderHidden();
            return state;
        }
        state.readOnly = true;
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        // Compares rows only, so every cell of the current row reports focus while the view has
        // it.
        state.focused = View->hasFocus() && View->currentIndex().row() == Row;
        // A cell scrolled out of the viewport is flagged offscreen, not invisible.
        state.offscreen = !View->viewport()->rect().intersects(View->visualRect(Index()));
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        switch (type) {
            case QAccessible::TableCellInterface:
                return static_cast<QAccessibleTableCellInterface*>(this);
            case QAccessible::TextInterface:
                return static_cast<QAccessibleTextInterface*>(this);
            default:
                return nullptr;
        }
    }

    // As a table cell.
    [[nodiscard]] int columnExtent() const override { return 1; }
    // Defined after the table class, because it needs that class to find the header cell.
    [[nodiscard]] QList<QAccessibleInterface*> columnHeaderCells() const override;
    [[nodiscard]] int columnIndex() const override { return Column; }
    [[nodiscard]] int rowExtent() const override { return 1; }
    [[nodiscard]] QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    [[nodiscard]] int rowIndex() const override { return Row; }
    [[nodiscard]] bool isSelected() const override
    {
        return Row != kHeaderRow && isValid() &&
               View->selectionModel()->isRowSelected(Row, QModelIndex());
    }
    [[nodiscard]] QAccessibleInterface* table() const override { return parent(); }

    // As text: read only, with a caret the reader moves to spell it.
    void selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    // Clamped again on read because the text may have shrunk since the caret was set: a caret at 5
    // on a cell now reading "abc" reports 3.
    [[nodiscard]] int cursorPosition() const override { return std::min(Cursor, characterCount()); }
    void setCursorPosition(int position) override
    {
        Cursor = std::clamp(position, 0, characterCount());
    }
    // Offsets are clamped to the text, and the end is never before the start. With "Name", offsets
    // -2 and 10 give "Name", and 3 and 1 give an empty string.
    [[nodiscard]] QString text(int startOffset, int endOffset) const override
    {
        const QString whole = text(QAccessible::Name);
        const int start = std::clamp(startOffset, 0, static_cast<int>(whole.size()));
        const int end = std::clamp(endOffset, start, static_cast<int>(whole.size()));
        return whole.mid(start, end - start);
    }
    [[nodiscard]] int characterCount() const override
    {
        return static_cast<int>(text(QAccessible::Name).size());
    }
    [[nodiscard]] QRect characterRect(int offset) const override
    {
        const QString whole = text(QAccessible::Name);
        if (offset < 0 || offset >= whole.size() || View == nullptr) {
            return {};
        }
        // Near enough for a magnifier to follow: the text starts at the cell's left margin.
        const QFontMetrics metrics(View->font());
        const QRect cell = rect();
        // The same margin the style gives the focus frame, plus one pixel. For offset 2 of "Name",
        // the rectangle starts at the cell's left edge plus that margin plus the width of "Na".
        const int margin = View->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
        const int left = cell.left() + margin + metrics.horizontalAdvance(whole.left(offset));
        return QRect(left, cell.top(), metrics.horizontalAdvance(whole.at(offset)), cell.height());
    }
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override
    {
        // A linear scan over the character rectangles; -1 when the point lies over none of them,
        // for example in the space right of the text.
        for (int offset = 0; offset < characterCount(); ++offset) {
            if (characterRect(offset).contains(point)) {
                return offset;
            }
        }
        return -1;
    }
    // Any range scrolls the whole cell into view; a header cell does nothing.
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override
    {
        if (Row != kHeaderRow && isValid()) {
            View->scrollTo(Index());
        }
    }
    // A single run covering the whole text with no attributes.
    [[nodiscard]] QString attributes(int /*offset*/, int* startOffset,
                                     int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    // Data cells only; a header cell's row -1 gives no valid model index.
    [[nodiscard]] QModelIndex Index() const { return View->model()->index(Row, Column); }

    // A QPointer so that a cell outliving its view sees null and reports itself invalid instead of
    // reading a deleted widget.
    QPointer<TRecordView> View;
    int Row;
    int Column;
    // Kept per cell interface; the table hands out the same interface for a cell, so the caret
    // stays where the reader left it until the cells are dropped.
    int Cursor = 0;
};

// A list view as a reader sees it: a table of its rows (a list when it has one column), with
// column headers only when the view shows its header.
class TRecordViewAccessible final : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TRecordViewAccessible(TRecordView* view) : QAccessibleWidget(view) {}

    // Registered cells would otherwise outlive the table that handed them out.
    ~TRecordViewAccessible() override { DropCells(); }
    TRecordViewAccessible(const TRecordViewAccessible&) = delete;
    TRecordViewAccessible& operator=(const TRecordViewAccessible&) = delete;

    [[nodiscard]] QAccessible::Role role() const override
    {
        return columnCount() > 1 ? QAccessible::Table : QAccessible::List;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface) {
            return static_cast<QAccessibleTableInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    [[nodiscard]] int childCount() const override
    {
        // With 3 columns, 4 rows and the header shown, 3 + 12 = 15 children; with the header
        // hidden, 12.
        return HeaderCount() + rowCount() * columnCount();
    }
    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        // The zero-column check also keeps the division and remainder below from dividing by zero.
        if (index < 0 || index >= childCount() || columnCount() == 0) {
            return nullptr;
        }
        if (index < HeaderCount()) {
            return Cell(kHeaderRow, index);
        }
        const int cell = index - HeaderCount();
        // With 3 columns and the header shown, child 7 is cell 4 of the body, row 1, column 1.
        return Cell(cell / columnCount(), cell % columnCount());
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Every child is a cell this table made.
        auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        // A cell whose parent interface is not this table gets -1.
        if (cell == nullptr || child->parent() != this) {
            return -1;
        }
        if (cell->rowIndex() == kHeaderRow) {
            // The reverse of child(): a header cell's index is its column, because the headers
            // come first.
            return cell->columnIndex();
        }
        return HeaderCount() + cell->rowIndex() * columnCount() + cell->columnIndex();
    }
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override
    {
        // Readers pass screen coordinates; the view's viewport maps them to an index. A point with
        // no valid index under it gives no child.
        const QPoint at = View()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = View()->indexAt(at);
        return index.isValid() ? Cell(index.row(), index.column()) : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = View()->currentIndex();
        // No focus child while the view lacks focus, even if it has a current index.
        if (!View()->hasFocus() || !current.isValid()) {
            return nullptr;
        }
        return Cell(current.row(), current.column());
    }

    [[nodiscard]] QAccessibleInterface* caption() const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface* summary() const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
            return nullptr;
        }
        return Cell(row, column);
    }
    [[nodiscard]] int columnCount() const override { return View()->model()->columnCount(); }
    [[nodiscard]] int rowCount() const override { return View()->model()->rowCount(); }
    [[nodiscard]] int selectedCellCount() const override
    {
        // Selection goes by whole rows, so each selected row counts every column: two rows of 3
        // columns make 6 cells.
        return selectedRowCount() * columnCount();
    }
    [[nodiscard]] int selectedColumnCount() const override { return 0; }
    [[nodiscard]] int selectedRowCount() const override
    {
        return static_cast<int>(selectedRows().size());
    }
    [[nodiscard]] QString columnDescription(int column) const override
    {
        if (View()->isHeaderHidden()) {
            return {};
        }
        return View()->model()->headerData(column, Qt::Horizontal).toString();
    }
    [[nodiscard]] QString rowDescription(int /*row*/) const override { return {}; }
    [[nodiscard]] QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (const int row : selectedRows()) {
            for (int column = 0; column < columnCount(); ++column) {
                cells << Cell(row, column);
            }
        }
        return cells;
    }
    [[nodiscard]] QList<int> selectedColumns() const override { return {}; }
    // Sorted ascending, since the selection model lists rows in the order they were selected.
    [[nodiscard]] QList<int> selectedRows() const override
    {
        QList<int> rows;
        for (const QModelIndex& index : View()->selectionModel()->selectedRows()) {
            rows << index.row();
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    [[nodiscard]] bool isColumnSelected(int /*column*/) const override { return false; }
    [[nodiscard]] bool isRowSelected(int row) const override
    {
        return View()->selectionModel()->isRowSelected(row, QModelIndex());
    }
    bool selectRow(int row) override
    {
        if (row < 0 || row >= rowCount()) {
            return false;
        }
        // Moves the current index to the row's first column and leaves the selection to the view's
        // selection handling; the return does not confirm that the row became selected.
        View()->setCurrentIndex(View()->model()->index(row, 0));
        return true;
    }
    bool selectColumn(int /*column*/) override { return false; }
    bool unselectRow(int row) override
    {
        // Clears the whole selection, not just this row, and only when the row is selected.
        if (!isRowSelected(row)) {
            return false;
        }
        View()->selectionModel()->clearSelection();
        return true;
    }
    bool unselectColumn(int /*column*/) override { return false; }
    // Rows come and go as a whole batch or a whole result: the cells are made anew.
    void modelChange(QAccessibleTableModelChangeEvent* /*event*/) override { DropCells(); }

    // The factory creates this interface only for a TRecordView, so the cast matches the widget.
    [[nodiscard]] TRecordView* View() const { return static_cast<TRecordView*>(widget()); }

private:
    // Header cells count as children only while the header shows, which shifts every body child's
    // index by the column count.
    [[nodiscard]] int HeaderCount() const { return View()->isHeaderHidden() ? 0 : columnCount(); }

    // The same interface for a cell each time, so that a reader can keep it.
    [[nodiscard]] QAccessibleInterface* Cell(int row, int column) const
    {
        // The key is the cell's row and column, so a reader that asks twice for the same cell gets
        // the same interface. Callers check the bounds first.
        const auto key = std::make_pair(row, column);
        if (const auto found = Cells.find(key); found != Cells.end()) {
            return QAccessible::accessibleInterface(found->second);
        }
        auto* cell = new TRecordCellAccessible(View(), row, column);
        // Qt takes ownership on registration and returns the id used to find the cell again and to
        // delete it.
        Cells.emplace(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }

    void DropCells()
    {
        // Deletes every registered cell; called when the model changes and when the table is
        // destroyed, so no cell stays after either.
        for (const auto& [key, id] : Cells) {
            QAccessible::deleteAccessibleInterface(id);
        }
        Cells.clear();
    }

    // Mutable because the const child lookups fill it on demand.
    mutable std::map<std::pair<int, int>, QAccessible::Id> Cells;
};

// A cell's parent is the view's interface, which the factory makes a TRecordViewAccessible. Header
// cells are that table's first children, so the header for column c is child c.
QList<QAccessibleInterface*> TRecordCellAccessible::columnHeaderCells() const
{
    auto* table = static_cast<TRecordViewAccessible*>(parent());
    // Header cells have no header of their own, and a hidden header gives none.
    if (table == nullptr || Row == kHeaderRow || View->isHeaderHidden()) {
        return {};
    }
    return {table->child(Column)};
}

// Returns nullptr for every object it does not serve, leaving it to the other factories and to
// Qt's own interfaces.
QAccessibleInterface* WindowAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QStackedWidget")) {
        auto* area = qobject_cast<QStackedWidget*>(object);
        // Only the page stack of a tab widget, its direct child, is changed; any other stacked
        // widget keeps its usual interface.
        if (area != nullptr && qobject_cast<QTabWidget*>(area->parentWidget()) != nullptr) {
            return new TPageAreaAccessible(area);
        }
    }
    if (className == QLatin1String("QScrollBar")) {
        auto* bar = qobject_cast<QScrollBar*>(object);
        // Scroll bars outside the list views stay as Qt reports them.
        if (bar != nullptr && InRecordView(bar)) {
            return new TSilentScrollBarAccessible(bar);
        }
    }
    if (className == QLatin1String(TRecordView::staticMetaObject.className())) {
        if (auto* view = qobject_cast<TRecordView*>(object)) {
            return new TRecordViewAccessible(view);
        }
    }
    return nullptr;
}

}  // namespace

void InstallAccessibility()
{
    // A function-local static is initialized once, so the factory is installed on the first call
    // only.
    static const bool installed = [] {
        QAccessible::installFactory(WindowAccessibleFactory);
        return true;
    }();
    static_cast<void>(installed);
}

}  // namespace kestrix
