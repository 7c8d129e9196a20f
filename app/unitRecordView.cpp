#include "app/unitRecordView.h"

#include <algorithm>

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "app/unitSkin.h"
#include "model/unitNamedObject.h"

namespace kestrix {

TRecordModel::TRecordModel(std::uint8_t marker, int columns, QObject* parent)
    : QAbstractTableModel(parent), Marker(marker), Columns(columns)
{
}

int TRecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TRecordModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant TRecordModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const TViewRow& row = FRows[static_cast<std::size_t>(index.row())];
    if (row.Record == nullptr) {
        return {};
    }
    return CellData(row, index.column(), role);
}

int TRecordModel::AppendRow(TNamedObject* record)
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    const std::uintptr_t handle = NextHandle++;
    FRows.push_back({Marker, record, handle});
    if (record != nullptr) {
        record->Tag = handle;
    }
    endInsertRows();
    return row;
}

bool TRecordModel::RemoveRowOf(std::uintptr_t handle)
{
    const auto found = std::find_if(FRows.begin(), FRows.end(),
                                    [handle](const TViewRow& row) { return row.Handle == handle; });
    if (handle == 0 || found == FRows.end()) {
        return false;
    }
    const int row = static_cast<int>(found - FRows.begin());
    beginRemoveRows({}, row, row);
    FRows.erase(found);
    endRemoveRows();
    return true;
}

void TRecordModel::RemoveAll()
{
    beginResetModel();
    FRows.clear();
    endResetModel();
}

TNamedObject* TRecordModel::RecordAt(int row) const
{
    if (row < 0 || row >= rowCount()) {
        return nullptr;
    }
    return FRows[static_cast<std::size_t>(row)].Record;
}

TRecordView::TRecordView(TRecordModel* model, QWidget* parent)
    : QTreeView(parent), RecordModel(model)
{
    model->setParent(this);
    setModel(model);
    setItemDelegate(new TRecordDelegate(this));
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(false);  // rows never show a focus rectangle
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
}

std::uint8_t TRecordView::ListChanged(TNamedObject* record, std::int32_t code)
{
    switch (code) {
        case kEventAdded:
            AddRow(record);
            break;
        case kEventRemoving:
            RemoveRow(record);
            break;
        case kEventClear:
            ClearRows();
            break;
        default:
            break;
    }
    return kAnswerGoOn;
}

void TRecordView::AddRow(TNamedObject* record)
{
    const int row = RecordModel->AppendRow(record);
    const QModelIndex index = RecordModel->index(row, 0);
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index, QAbstractItemView::EnsureVisible);
    // The tree view stops one pixel short of a row below the visible area; show all of it.
    const QRect shown = visualRect(index);
    const int overhang = shown.y() + shown.height() - viewport()->height();
    if (overhang > 0) {
        verticalScrollBar()->setValue(verticalScrollBar()->value() + overhang);
    }
}

void TRecordView::RemoveRow(const TNamedObject* record)
{
    if (record == nullptr) {
        return;
    }
    // One repaint for the removal, however the model shuffles its rows.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    RecordModel->RemoveRowOf(record->Tag);
    setUpdatesEnabled(updates);
}

void TRecordView::ClearRows()
{
    RecordModel->RemoveAll();
}

int TRecordView::SelectedCount() const
{
    return static_cast<int>(selectionModel()->selectedRows().size());
}

TNamedObject* TRecordView::FirstSelectedRecord() const
{
    QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return nullptr;
    }
    std::sort(rows.begin(), rows.end());
    return RecordModel->RecordAt(rows.first().row());
}

std::vector<TNamedObject*> TRecordView::RowRecords() const
{
    std::vector<TNamedObject*> records;
    for (const TViewRow& row : RecordModel->Rows()) {
        if (row.Record != nullptr) {
            records.push_back(row.Record);
        }
    }
    return records;
}

void TRecordView::SetRowColors(TColor baseColor, TColor shadedColor)
{
    FBaseRowColor = baseColor;
    FShadedRowColor = shadedColor;
    viewport()->update();
}

TColor TRecordView::RowColor(int row) const
{
    return row % 2 == 0 ? FBaseRowColor : FShadedRowColor;
}

void TRecordView::ApplySkin(const TSkinManager& skin)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Base, ToQColor(skin.WindowColor()));
    setPalette(colors);
    FFocusedSelectionColor = skin.SelectionColor();
    FUnfocusedSelectionColor = skin.GlobalBackgroundColor();
    FHotColor = skin.SelectionTextColor();
    viewport()->update();
}

bool TRecordView::SelectionShown() const
{
    return ShowUnfocusedSelection || hasFocus();
}

int TRecordView::HeaderHeight() const
{
    return header()->isHidden() ? 0 : header()->height();
}

int TRecordView::OffsetY() const
{
    return -verticalScrollBar()->value();
}

void TRecordView::SetOffsetY(int offset)
{
    verticalScrollBar()->setValue(-offset);  // the scroll bar clamps to its range
}

void TRecordView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    emit DblClick();
}

TRecordDelegate::TRecordDelegate(TRecordView* view) : QStyledItemDelegate(view), Owner(view) {}

void TRecordDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const QColor rowColor = ToQColor(Owner->RowColor(index.row()));
    painter->fillRect(option.rect, rowColor);

    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const bool selected = (cell.state & QStyle::State_Selected) != 0;
    // The view draws its own selection; no focus rectangle, no hover panel.
    cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    cell.backgroundBrush = Qt::NoBrush;
    if (selected && Owner->SelectionShown()) {
        const TColor selection =
            Owner->hasFocus() ? Owner->FocusedSelectionColor() : Owner->UnfocusedSelectionColor();
        painter->fillRect(option.rect, ToQColor(selection));
        cell.palette.setColor(QPalette::Text, ToQColor(Owner->HotColor()));
    }
    const QWidget* widget = cell.widget;
    QStyle* style = widget != nullptr ? widget->style() : nullptr;
    if (style != nullptr) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    }
    AfterCellPaint(*painter, option.rect, index, rowColor);
}

QSize TRecordDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(kDefaultNodeHeight);
    return size;
}

void TRecordDelegate::AfterCellPaint(QPainter& /*painter*/, const QRect& /*cell*/,
                                     const QModelIndex& /*index*/, const QColor& /*rowColor*/) const
{
}

}  // namespace kestrix
