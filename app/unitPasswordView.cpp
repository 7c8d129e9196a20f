/*
 * Fills the generate page's password list: the model turns each TPassword row into its text, bit
 * count and screen-reader wording, the view fixes header and column sizes and holds the bar
 * colours, and the delegate paints the quality bar once the base delegate has drawn each cell. The
 * delegate reads a row's record back through the view's model and the colours through the view's
 * getters, so new colours show on the next repaint.
 */
#include "app/unitPasswordView.h"

#include <QHeaderView>
#include <QPainter>

#include "model/unitPassword.h"
#include "support/unitTextConversion.h"

namespace kestrix {

namespace {

constexpr int kHeaderHeight = 22;
// Applied in order to the password, bits and quality columns; the constructor's loop indexes this
// array by column number.
constexpr int kColumnWidths[] = {430, 40, 100};

[[nodiscard]] const TPassword* PasswordOf(const TViewRow& row)
{
    // Null when the row's record is not a TPassword; CellData then gives an empty cell.
    return dynamic_cast<const TPassword*>(row.Record);
}

}  // namespace

TPasswordModel::TPasswordModel(QObject* parent) : TRecordModel(kRowMarkerPassword, 3, parent) {}

QVariant TPasswordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        switch (section) {
            case kPasswordColumn:
                return tr("Password");
            case kBitsColumn:
                return tr("Bits");
            case kQualityColumn:
                return tr("Quality");
            default:
                return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        // Only the bits header is right-aligned, matching its cells.
        const Qt::Alignment horizontal = section == kBitsColumn ? Qt::AlignRight : Qt::AlignLeft;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    return {};
}

QVariant TPasswordModel::CellData(const TViewRow& row, int column, int role) const
{
    const TPassword* password = PasswordOf(row);
    if (password == nullptr) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        switch (column) {
            case kPasswordColumn:
                // The record holds CP-1252 bytes; they are converted to UTF-8 before the QString
                // is built.
                return QString::fromStdString(Cp1252ToUtf8(password->Password));
            case kBitsColumn:
                return QString::number(password->Bits);
            // The quality column has no display text; TPasswordDelegate paints its bar instead.
            default:
                return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment horizontal = column == kBitsColumn ? Qt::AlignRight : Qt::AlignLeft;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    if (role == Qt::AccessibleTextRole) {
        // What a screen reader says for the cell; the quality bar has no text of its own.
        switch (column) {
            case kPasswordColumn:
                return QString::fromStdString(Cp1252ToUtf8(password->Password));
            case kBitsColumn:
                return tr("%1 bits").arg(password->Bits);
            case kQualityColumn:
                return tr("quality %1").arg(password->Quality);
            default:
                return {};
        }
    }
    return {};
}

// The model is made without a parent; TRecordView's constructor makes the view its parent.
TPasswordView::TPasswordView(QWidget* parent) : TRecordView(new TPasswordModel, parent)
{
    setObjectName(QStringLiteral("vtPasswords"));
    // Replaces the TRecordDelegate that the base constructor installed.
    setItemDelegate(new TPasswordDelegate(this));
    SetShowUnfocusedSelection(false);
    header()->setFixedHeight(kHeaderHeight);
    for (int column = 0; column < 3; ++column) {
        header()->resizeSection(column, kColumnWidths[column]);
    }
}

TPassword* TPasswordView::FirstSelectedPassword() const
{
    return dynamic_cast<TPassword*>(FirstSelectedRecord());
}

void TPasswordView::SetBarColors(TColor fillColor, TColor outlineColor)
{
    FBarFillColor = fillColor;
    FBarOutlineColor = outlineColor;
    // The delegate reads these colours at paint time, so a repaint is enough to show them.
    viewport()->update();
}

TPasswordDelegate::TPasswordDelegate(TPasswordView* view) : TRecordDelegate(view), Passwords(view)
{
}

void TPasswordDelegate::AfterCellPaint(QPainter& painter, const QRect& cell,
                                       const QModelIndex& index, const QColor& rowColor) const
{
    if (index.column() != kQualityColumn) {
        return;
    }
    // Covers whatever the base delegate drew there, a selection fill included, so the bar always
    // sits on the plain row colour.
    painter.fillRect(cell, rowColor);
    const auto* password = dynamic_cast<const TPassword*>(Passwords->Model().RecordAt(index.row()));
    if (password == nullptr) {
        return;
    }
    // Edges as the rectangle routines count them: left and top included, right and bottom
    // not, so the bar is Quality pixels wide and ends one pixel above the row's bottom.
    const QRect bar(cell.left(), cell.top(), password->Quality, cell.height() - 1);
    // A Quality of zero or less draws nothing; a Quality of 57 on a 20-pixel row gives a 57 by 19
    // bar.
    if (bar.width() <= 0 || bar.height() <= 0) {
        return;
    }
    painter.fillRect(bar, ToQColor(Passwords->BarFillColor()));
    // The outline colour over the whole bar, then the fill colour over the interior inset by one
    // pixel, leaves a one-pixel outline; a bar two pixels wide or high has no interior and stays
    // all outline.
    painter.fillRect(bar, ToQColor(Passwords->BarOutlineColor()));
    const QRect interior = bar.adjusted(1, 1, -1, -1);
    if (interior.width() > 0 && interior.height() > 0) {
        painter.fillRect(interior, ToQColor(Passwords->BarFillColor()));
    }
}

}  // namespace kestrix
