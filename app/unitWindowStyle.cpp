#include "app/unitWindowStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleFactory>
#include <QStyleOption>

namespace kestrix {

namespace {

constexpr int kMenuIconSize = 24;

}  // namespace

TWindowStyle::TWindowStyle(QStyle* base) : QProxyStyle(base) {}

int TWindowStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const
{
    if (metric == PM_SmallIconSize && qobject_cast<const QMenu*>(widget) != nullptr) {
        return kMenuIconSize;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void TWindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const
{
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
    if (control != CC_SpinBox || spin == nullptr || !spin->frame ||
        baseStyle()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Fusion leaves a pixel free above and below the frame; the field's height is
    // meant for the frame itself, so it is drawn one pixel further out on both sides.
    QStyleOptionSpinBox whole = *spin;
    whole.rect.adjust(0, -1, 0, 1);
    QProxyStyle::drawComplexControl(control, &whole, painter, widget);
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
