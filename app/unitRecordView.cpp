#include "app/unitRecordView.h"

#include <algorithm>
#include <cstdlib>

#include <QAccessible>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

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

QVariant TRecordModel::headerData(int /*section*/, Qt::Orientation /*orientation*/,
                                  int /*role*/) const
{
    return {};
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
    const std::uintptr_t handle = NextHandle++;
    FRows.push_back({Marker, record, handle});
    if (record != nullptr) {
        record->Tag = handle;
    }
    return static_cast<int>(FRows.size()) - 1;
}

void TRecordModel::ShowPendingRows()
{
    const int last = static_cast<int>(FRows.size()) - 1;
    if (Shown > last) {
        return;
    }
    beginInsertRows({}, Shown, last);
    Shown = last + 1;
    endInsertRows();
}

bool TRecordModel::RemoveRowOf(std::uintptr_t handle)
{
    const auto found = std::find_if(FRows.begin(), FRows.end(),
                                    [handle](const TViewRow& row) { return row.Handle == handle; });
    if (handle == 0 || found == FRows.end()) {
        return false;
    }
    const int row = static_cast<int>(found - FRows.begin());
    if (row >= Shown) {
        FRows.erase(found);  // never announced: nobody to tell
        return true;
    }
    beginRemoveRows({}, row, row);
    FRows.erase(found);
    --Shown;
    endRemoveRows();
    return true;
}

void TRecordModel::RemoveAll()
{
    beginResetModel();
    FRows.clear();
    Shown = 0;
    endResetModel();
}

TNamedObject* TRecordModel::RecordAt(int row) const
{
    if (row < 0 || row >= rowCount()) {
        return nullptr;
    }
    return FRows[static_cast<std::size_t>(row)].Record;
}

namespace {

// One frame of a 60 Hz display: applying rows more often shows the user nothing more.
constexpr int kFrameMilliseconds = 16;

// What the user does to a view directly; pending rows are applied before it is handled, so it
// acts on what the notices so far said.
[[nodiscard]] bool IsUserInput(QEvent::Type type)
{
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
    }
}

// Sets a flag for the life of the scope, on every way out.
class TFlagScope final
{
public:
    explicit TFlagScope(bool& flag) : Flag(flag) { Flag = true; }
    ~TFlagScope() { Flag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& Flag;
};

// Below this sum of channel differences the two selection colours read as one.
constexpr int kSelectionContrast = 48;

// The unfocused selection colour, told apart from the focused one: a skin may give two all
// but equal colours, and the user could not see whether the view has the focus. It then
// becomes a grey as light as it was, a step darker so that it stands off the rows.
TColor DistinctUnfocusedSelection(TColor focused, TColor unfocused)
{
    const TColor colour = ColorToRgb(unfocused);
    const int difference = std::abs(RedOf(colour) - RedOf(focused)) +
                           std::abs(GreenOf(colour) - GreenOf(focused)) +
                           std::abs(BlueOf(colour) - BlueOf(focused));
    if (difference >= kSelectionContrast) {
        return colour;
    }
    const int grey = (76 * RedOf(colour) + 150 * GreenOf(colour) + 30 * BlueOf(colour)) / 256 - 15;
    return RgbColor(std::max(grey, 0), std::max(grey, 0), std::max(grey, 0));
}

// Tells a screen reader of one cell of the view: it moved into focus, or into or out of the
// selection.
void NotifyCell(QAbstractItemView& view, const QModelIndex& index, QAccessible::Event type)
{
    if (!QAccessible::isActive() || !index.isValid()) {
        return;
    }
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&view);
    if (table == nullptr || table->tableInterface() == nullptr) {
        return;
    }
    QAccessibleInterface* cell = table->tableInterface()->cellAt(index.row(), index.column());
    if (cell == nullptr) {
        return;
    }
    QAccessibleEvent event(&view, type);
    event.setChild(table->indexOfChild(cell));
    QAccessible::updateAccessibility(&event);
}

}  // namespace

TRecordView::TRecordView(TRecordModel* model, QWidget* parent)
    : QTreeView(parent), RecordModel(model)
{
    // Before the model: set afterwards, the mode lays out the rows and the header's captions
    // at once, which showing the view does again.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    model->setParent(this);
    setModel(model);
    QItemSelectionModel* initial = selectionModel();
    setSelectionModel(new TRecordSelectionModel(model, this));
    delete initial;  // setModel made it; the view never owned it
    PendingTimer.setSingleShot(true);
    PendingTimer.setTimerType(Qt::PreciseTimer);
    connect(&PendingTimer, &QTimer::timeout, this, &TRecordView::ShowPending);
    setItemDelegate(new TRecordDelegate(this));
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(false);  // rows never show a focus rectangle
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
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
    RecordModel->AppendRow(record);
    FollowPending = true;
    SchedulePending();
}

void TRecordView::SchedulePending()
{
    if (PendingTimer.isActive()) {
        return;
    }
    const qint64 since = SinceApplied.isValid() ? SinceApplied.elapsed() : kFrameMilliseconds;
    PendingTimer.start(static_cast<int>(std::max<qint64>(0, kFrameMilliseconds - since)));
}

void TRecordView::ShowPending()
{
    if (Applying || Settled()) {
        return;
    }
    const TFlagScope applying(Applying);
    PendingTimer.stop();
    SinceApplied.start();
    RecordModel->ShowPendingRows();
    // The tree view lays out its rows, and the scroll area shows or hides its scroll bar (and so
    // narrows or widens the viewport), only when the loop turns again. Both happen here, so the
    // newest row is scrolled within the viewport the user is shown, and whoever reads the view
    // once nothing is pending reads what stays.
    executeDelayedItemsLayout();
    QEvent layoutRequest(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &layoutRequest);
    if (FollowPending && RecordModel->rowCount() > 0) {
        FollowPending = false;
        const QModelIndex index = RecordModel->index(RecordModel->rowCount() - 1, 0);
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
    FollowPending = false;
}

bool TRecordView::Settled() const
{
    return !FollowPending && RecordModel->PendingCount() == 0;
}

void TRecordView::RemoveRow(const TNamedObject* record)
{
    if (record == nullptr) {
        return;
    }
    // Removals do not come in runs; the row goes from what the notices before it made.
    ShowPending();
    // One repaint for the removal, however the model shuffles its rows.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    RecordModel->RemoveRowOf(record->Tag);
    setUpdatesEnabled(updates);
}

void TRecordView::ClearRows()
{
    FollowPending = false;  // first: the reset asks the selection, which applies what is pending
    PendingTimer.stop();
    RecordModel->RemoveAll();
}

int TRecordView::RowCount()
{
    ShowPending();
    return RecordModel->rowCount();
}

int TRecordView::SelectedCount() const
{
    if (FollowPending) {
        return 1;  // the newest row, once applied
    }
    return static_cast<int>(selectionModel()->selectedRows().size());
}

TNamedObject* TRecordView::FirstSelectedRecord() const
{
    if (FollowPending) {
        return RecordModel->Rows().back().Record;
    }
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
    FFocusedSelectionColor = ColorToRgb(skin.SelectionColor());
    FUnfocusedSelectionColor =
        DistinctUnfocusedSelection(FFocusedSelectionColor, skin.GlobalBackgroundColor());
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

int TRecordView::OffsetY()
{
    ShowPending();
    return -verticalScrollBar()->value();
}

void TRecordView::SetOffsetY(int offset)
{
    ShowPending();
    verticalScrollBar()->setValue(-offset);  // the scroll bar clamps to its range
}

bool TRecordView::event(QEvent* event)
{
    // A hidden view may have gathered rows for a long time; one that takes the focus makes its
    // newest row current before the focus picks one, or the current row and the selected one
    // would part.
    if (IsUserInput(event->type()) || event->type() == QEvent::Show ||
        event->type() == QEvent::FocusIn) {
        ShowPending();
    }
    return QTreeView::event(event);
}

bool TRecordView::viewportEvent(QEvent* event)
{
    if (IsUserInput(event->type())) {
        ShowPending();
    }
    return QTreeView::viewportEvent(event);
}

void TRecordView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    emit DblClick();
}

void TRecordView::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier) {
        // What a double click does, for those who do not use a mouse.
        event->accept();
        emit DblClick();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TRecordView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    // Without a row there is no selection to show where the focus is: the area shows it.
    if (!hasFocus() || RecordModel->rowCount() > 0) {
        return;
    }
    QPainter painter(viewport());
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = viewport()->rect().adjusted(1, 1, -2, -2);
    focus.backgroundColor = viewport()->palette().color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void TRecordView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Not the tree view's own, which reports every change as the focus moving there, also
    // while another control has the focus and for each row a batch adds.
    QAbstractItemView::currentChanged(current, previous);
    if (!Applying && hasFocus()) {
        NotifyCell(*this, current, QAccessible::Focus);
    }
}

void TRecordView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    if (Applying || !hasFocus()) {
        return;
    }
    NotifyCell(*this, deselected.indexes().value(0), QAccessible::SelectionRemove);
    NotifyCell(*this, selected.indexes().value(0), QAccessible::SelectionAdd);
}

void TRecordView::ReportCurrent()
{
    if (!hasFocus()) {
        return;  // the rows keep coming in their own time
    }
    ShowPending();
    NotifyCell(*this, currentIndex(), QAccessible::Focus);
}

TRecordSelectionModel::TRecordSelectionModel(TRecordModel* model, TRecordView* view)
    : QItemSelectionModel(model, view), View(view)
{
}

void TRecordSelectionModel::setCurrentIndex(const QModelIndex& index,
                                            QItemSelectionModel::SelectionFlags command)
{
    View->ShowPending();
    QItemSelectionModel::setCurrentIndex(index, command);
}

void TRecordSelectionModel::select(const QModelIndex& index,
                                   QItemSelectionModel::SelectionFlags command)
{
    View->ShowPending();
    QItemSelectionModel::select(index, command);
}

void TRecordSelectionModel::select(const QItemSelection& selection,
                                   QItemSelectionModel::SelectionFlags command)
{
    View->ShowPending();
    QItemSelectionModel::select(selection, command);
}

void TRecordSelectionModel::clear()
{
    View->ShowPending();
    QItemSelectionModel::clear();
}

void TRecordSelectionModel::clearCurrentIndex()
{
    View->ShowPending();
    QItemSelectionModel::clearCurrentIndex();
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
