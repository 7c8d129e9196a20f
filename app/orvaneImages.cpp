/*
 * Provides a picture control that paints one entry of a borrowed image list, can paint a
 * background color under it and a focus frame over it, and turns mouse and key input into signals.
 * Each setter stores its value and calls update(), so the next paintEvent reads the current list,
 * index and color. A screen-reader interface, installed once for every control, is built per query
 * from the focus policy. A reader's press raises the same Activated signal as Space or Enter.
 */
#include "app/orvaneImages.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "app/unitImageLists.h"

namespace kestrix {

namespace {

// What a screen reader is told of a picture: a button that opens a menu once the picture
// takes the keyboard focus, a graphic otherwise; pressing it does what Space does.
class TorvaneImageAccessible final : public QAccessibleWidget
{
public:
    explicit TorvaneImageAccessible(TorvaneImage* image) : QAccessibleWidget(image) {}

    // Asked each time: the focus policy may be given after the reader first looked.
    [[nodiscard]] QAccessible::Role role() const override
    {
        // Read at each query, so a control given a focus policy after creation is reported as a
        // menu button from then on.
        return widget()->focusPolicy() != Qt::NoFocus ? QAccessible::ButtonMenu
                                                      : QAccessible::Graphic;
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Only the menu-button role claims a popup, so the graphic role reports none.
        state.hasPopup = role() == QAccessible::ButtonMenu;
        return state;
    }

    [[nodiscard]] QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (role() == QAccessible::ButtonMenu) {
            names.prepend(showMenuAction());
        }
        return names;
    }

    void doAction(const QString& actionName) override
    {
        // While the control is a menu button, both the show-menu action and a plain press emit
        // Activated. Other actions, and every action in the graphic role, go to the base class.
        if (role() == QAccessible::ButtonMenu &&
            (actionName == showMenuAction() || actionName == pressAction())) {
            emit static_cast<TorvaneImage*>(widget())->Activated();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

// Serves only objects that are TorvaneImage under that exact class name. Returning nullptr leaves
// every other object to the other factories and to Qt's own interfaces.
QAccessibleInterface* TorvaneImageAccessibleFactory(const QString& className, QObject* object)
{
    if (auto* image = qobject_cast<TorvaneImage*>(object);
        image != nullptr &&
        className == QLatin1String(TorvaneImage::staticMetaObject.className())) {
        return new TorvaneImageAccessible(image);
    }
    return nullptr;
}

}  // namespace

TorvaneImage::TorvaneImage(QWidget* parent) : QWidget(parent)
{
    // A function-local static is initialized once, so the factory is installed by the first
    // control only, however many are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(TorvaneImageAccessibleFactory);
        return true;
    }();
    static_cast<void>(factoryInstalled);
    // Qt does not clear the area first, so the parent shows through wherever this control paints
    // nothing.
    setAttribute(Qt::WA_NoSystemBackground);
    resize(16, 16);
}

void TorvaneImage::SetBackgroundColor(TColor color)
{
    FBackgroundColor = color;
    update();
}

void TorvaneImage::SetAnimationEnabled(bool enabled)
{
    FAnimationEnabled = enabled;
    // Disabling sets index -1, which paintEvent draws as no picture. Either way, any index set
    // earlier through SetImageIndex is replaced.
    SetImageIndex(enabled ? AnimaitonFirstFrame : -1);
}

void TorvaneImage::SetImages(const TImageList* images)
{
    FImages = images;
    if (images != nullptr) {
        // A null list keeps the current size and only stops the drawing.
        resize(images->Width(), images->Height());
    }
    update();
}

void TorvaneImage::SetImageIndex(int index)
{
    FImageIndex = index;
    update();
}

void TorvaneImage::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (FBackgroundColor != kColorNone) {
        painter.fillRect(QRect(0, 0, width() - 1, height() - 1), ToQColor(FBackgroundColor));
    }
    // An index below 0 or at or past Count() draws no picture. With three pictures, index 3 shows
    // only the background.
    if (FImages != nullptr && FImageIndex >= 0 && FImageIndex < FImages->Count()) {
        FImages->Draw(painter, QPoint(0, 0), FImageIndex);
    }
    // The frame appears only while focused; the focus in and out handlers repaint so that it shows
    // or goes at once.
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void TorvaneImage::mousePressEvent(QMouseEvent* event)
{
    emit MouseDown(event->button(), event->position().toPoint());
}

void TorvaneImage::mouseReleaseEvent(QMouseEvent* event)
{
    // Tested before MouseUp is emitted, so a handler that moves or resizes the control cannot
    // change whether this release counts as a click.
    const bool inside = rect().contains(event->position().toPoint());
    emit MouseUp(event->button(), event->position().toPoint());
    // A press that is dragged out and released outside still emits MouseUp but gives no Clicked.
    if (inside && event->button() == Qt::LeftButton) {
        emit Clicked();
    }
}

void TorvaneImage::mouseDoubleClickEvent(QMouseEvent* /*event*/)
{
    emit DoubleClicked();
}

void TorvaneImage::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter on the numeric keypad carries KeypadModifier, so it is accepted like the main
            // Enter key; any other modifier lets the key through.
            if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
                event->accept();
                emit Activated();
                return;
            }
            break;
        default:
            break;
    }
    // Unhandled keys go to QWidget, which ignores them, so they propagate to the parent.
    QWidget::keyPressEvent(event);
}

void TorvaneImage::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Repaints so paintEvent draws or drops the focus frame.
    update();
}

void TorvaneImage::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace kestrix
