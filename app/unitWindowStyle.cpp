#include "app/unitWindowStyle.h"

#include <algorithm>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

#include "app/unitDeferredIcon.h"
#include "app/unitFonts.h"

namespace kestrix {

namespace {

constexpr int kMenuIconSize = 24;
// Between a header section's edges and its caption.
constexpr int kHeaderMargin = 4;
// Between a button's icon and its caption, as the platform's style leaves it.
constexpr int kButtonIconSpacing = 4;
// Above and below a menu's picture, as the platform's style leaves round its own.
constexpr int kMenuIconMargin = 2;

// A menu's default item in the face the window's bold labels use: the platform's way, the
// row's own face made bold, gives the Tahoma clone's bold, which only spaces the regular
// shapes wider.
[[nodiscard]] QStyleOptionMenuItem WithDefaultItemFont(const QStyleOptionMenuItem& item)
{
    QStyleOptionMenuItem bold = item;
    const int pixelSize =
        item.font.pixelSize() > 0 ? item.font.pixelSize() : QFontInfo(item.font).pixelSize();
    bold.font = BoldLabelFont(pixelSize);
    bold.fontMetrics = QFontMetrics(bold.font);
    return bold;
}

[[nodiscard]] bool IsDefaultMenuItem(const QStyleOption* option)
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    return item != nullptr && item->menuItemType == QStyleOptionMenuItem::DefaultItem;
}

}  // namespace

TWindowStyle::TWindowStyle(QStyle* base) : QProxyStyle(base) {}

int TWindowStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const
{
    if (metric == PM_SmallIconSize && qobject_cast<const QMenu*>(widget) != nullptr) {
        return kMenuIconSize;
    }
    if (metric == PM_HeaderMargin) {
        // Fusion's two pixels put a right-aligned caption against the next one's left-aligned
        // caption, with only the dividing line between them ("Bits|Quality").
        return kHeaderMargin;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void TWindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const
{
    // A combo box's list (in the file dialogs) keeps the frame Fusion gives it.
    if (element == PE_Frame && BaseIsFusion() &&
        (widget == nullptr || !widget->inherits("QComboBoxPrivateContainer"))) {
        DrawFrame(*option, *painter);
        return;
    }
    if (element != PE_FrameFocusRect) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Shown once the keyboard has moved the focus, as the desktop's own cue.
    if ((option->state & State_KeyboardFocusChange) == 0 || option->rect.isEmpty()) {
        return;
    }
    const QRect rect = option->rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(option->palette.color(QPalette::WindowText));
    // Every other pixel, the way the classic focus rectangle is dotted.
    for (int x = rect.left(); x <= rect.right(); x += 2) {
        painter->drawPoint(x, rect.top());
        painter->drawPoint(x, rect.bottom());
    }
    for (int y = rect.top(); y <= rect.bottom(); y += 2) {
        painter->drawPoint(rect.left(), y);
        painter->drawPoint(rect.right(), y);
    }
    painter->restore();
}

void TWindowStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const
{
    if (element == CE_MenuItem && IsDefaultMenuItem(option)) {
        const QStyleOptionMenuItem bold =
            WithDefaultItemFont(*qstyleoption_cast<const QStyleOptionMenuItem*>(option));
        QProxyStyle::drawControl(element, &bold, painter, widget);
        return;
    }
    if (element == CE_PushButtonLabel && widget != nullptr &&
        widget->property(kLeftAlignedIconMargin).isValid()) {
        DrawLeftAlignedButtonLabel(*option, *painter, *widget,
                                   widget->property(kLeftAlignedIconMargin).toInt());
        return;
    }
    if (element == CE_HeaderEmptyArea) {
        // Drawn as one more section, without a caption: a flat block beside the last column
        // reads as a part of the view that is missing.
        QStyleOptionHeader section;
        section.QStyleOption::operator=(*option);
        section.state &= ~(State_Sunken | State_MouseOver | State_HasFocus);
        section.position = QStyleOptionHeader::End;
        if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
            section.orientation = header->orientation();
        }
        QProxyStyle::drawControl(CE_HeaderSection, &section, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
    // Fusion shows a focused push button or page tab only as a faint tint, if at all.
    if ((option->state & State_HasFocus) == 0) {
        return;
    }
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(*option);
    if (element == CE_PushButton) {
        focus.rect = subElementRect(SE_PushButtonFocusRect, option, widget);
    } else if (element == CE_TabBarTabLabel) {
        focus.rect = option->rect.adjusted(3, 3, -3, -3);
    } else if (element == CE_ShapedFrame && qobject_cast<const QPlainTextEdit*>(widget)) {
        // A multi-line field shows no more than its caret; the ring lies on its frame, the
        // only part the text area leaves uncovered.
        focus.rect = option->rect;
    } else {
        return;
    }
    drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
}

void TWindowStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const
{
    const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
    if (control != CC_SpinBox || spin == nullptr || !spin->frame || !BaseIsFusion()) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Fusion leaves a pixel free above and below the frame; the field's height is
    // meant for the frame itself, so it is drawn one pixel further out on both sides.
    QStyleOptionSpinBox whole = *spin;
    whole.rect.adjust(0, -1, 0, 1);
    QProxyStyle::drawComplexControl(control, &whole, painter, widget);
}

QSize TWindowStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                     const QSize& contentsSize, const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || item == nullptr ||
        item->menuItemType == QStyleOptionMenuItem::Separator) {
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    }
    QSize size;
    if (item->menuItemType == QStyleOptionMenuItem::DefaultItem) {
        // The menu measured the caption in the row's own face; the bold one is wider.
        const QStyleOptionMenuItem bold = WithDefaultItemFont(*item);
        const QString caption = item->text.section(QLatin1Char('\t'), 0, 0);
        QSize boldContents = contentsSize;
        boldContents.rwidth() += bold.fontMetrics.horizontalAdvance(caption) -
                                 item->fontMetrics.horizontalAdvance(caption);
        boldContents.setHeight(std::max(contentsSize.height(), bold.fontMetrics.height()));
        size = QProxyStyle::sizeFromContents(type, &bold, boldContents, widget);
    } else {
        size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    }
    // The platform's style makes room for its own small pictures only, and the 24-pixel ones
    // would run into the rows, separators and border round them. Every row of a menu with
    // pictures gets the height, so that the rows stay even.
    if (!item->icon.isNull() || item->maxIconWidth > 0) {
        size.setHeight(std::max(size.height(), kMenuIconSize + 2 * kMenuIconMargin));
    }
    return size;
}

void TWindowStyle::DrawLeftAlignedButtonLabel(const QStyleOption& option, QPainter& painter,
                                              const QWidget& button, int margin) const
{
    const auto* label = qstyleoption_cast<const QStyleOptionButton*>(&option);
    if (label == nullptr) {
        return;
    }
    // Measured from the button's own edge, not from the contents rectangle the platform's
    // style leaves inside its frame: the margin is the one the form gives.
    const QRect contents = label->rect;
    int left = button.rect().left() + margin;
    const bool enabled = (label->state & State_Enabled) != 0;
    if (!label->icon.isNull()) {
        const QSize size = label->iconSize;
        const QPixmap picture = label->icon.pixmap(size, painter.device()->devicePixelRatio(),
                                                   enabled ? QIcon::Normal : QIcon::Disabled);
        painter.drawPixmap(
            QRect(QPoint(left, contents.top() + (contents.height() - size.height()) / 2), size),
            picture);
        left += size.width() + kButtonIconSpacing;
    }
    const QRect caption(left, contents.top(), std::max(contents.right() - left + 1, 0),
                        contents.height());
    proxy()->drawItemText(&painter, caption,
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, label->palette,
                          enabled, label->text, QPalette::ButtonText);
}

bool TWindowStyle::BaseIsFusion() const
{
    return baseStyle()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) == 0;
}

void TWindowStyle::DrawFrame(const QStyleOption& option, QPainter& painter)
{
    // Fusion strokes this frame with a pen centred on the corners of the edge pixels: where a
    // point is 1.5 or 2 device pixels, that covers only part of each edge, the view inside
    // leaves the rest, and the lines go thin or, at the bottom, vanish. Filled as whole
    // points, in Fusion's own colour, they look the same at one device pixel per point.
    const QColor color = option.palette.window().color().darker(140).lighter(108);
    const QRect r = option.rect;
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), color);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), color);
}

int TWindowStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const
{
    if (hint == SH_UnderlineShortcut) {
        if (const auto* bar = qobject_cast<const QMenuBar*>(widget)) {
            // The captions read as plain words until the user reaches for the keyboard.
            return AltHeld || bar->hasFocus() ? 1 : 0;
        }
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QIcon TWindowStyle::standardIcon(StandardPixmap picture, const QStyleOption* option,
                                 const QWidget* widget) const
{
    // Every menu bar makes an extension button, shown only when its menus do not fit, and asks
    // for its picture at once: reading that file loads every image plugin, with their
    // libraries, on the way to the window's first paint.
    if ((picture != SP_ToolBarHorizontalExtensionButton &&
         picture != SP_ToolBarVerticalExtensionButton) ||
        option != nullptr) {
        return QProxyStyle::standardIcon(picture, option, widget);
    }
    return DeferredIcon([style = QPointer<const TWindowStyle>(this), picture,
                         owner = QPointer<const QWidget>(widget)] {
        return style != nullptr ? style->QProxyStyle::standardIcon(picture, nullptr, owner)
                                : QIcon();
    });
}

bool TWindowStyle::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt) {
                SetAltHeld(event->type() == QEvent::KeyPress);
            }
            break;
        case QEvent::ApplicationDeactivate:
            SetAltHeld(false);  // the release may go to another program
            break;
        default:
            break;
    }
    return QProxyStyle::eventFilter(watched, event);
}

void TWindowStyle::SetAltHeld(bool held)
{
    if (held == AltHeld) {
        return;
    }
    AltHeld = held;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
            bar->update();
        }
    }
}

void InstallWindowStyle()
{
    if (qobject_cast<TWindowStyle*>(QApplication::style()) != nullptr) {
        return;
    }
    auto* style = new TWindowStyle(QStyleFactory::create(QApplication::style()->name()));
    QApplication::setStyle(style);
    qApp->installEventFilter(style);
}

}  // namespace kestrix
