#include "app/unitFixedWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "app/unitTitleBar.h"

namespace kestrix {

namespace {

constexpr Qt::WindowStates kLargeStates = Qt::WindowMaximized | Qt::WindowFullScreen;

}  // namespace

TFixedWindowKeeper::TFixedWindowKeeper(QWidget& window) : QObject(&window), Window(window)
{
    Window.installEventFilter(this);
    // The toolkit's own title bar would offer a maximise. Installed after this keeper, the
    // bar sees the window shown first, and takes its room before the system window is bound.
    if (ToolkitDrawsTitleBars()) {
        TTitleBar::Install(Window);
    }
}

bool TFixedWindowKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &Window) {
        if (event->type() == QEvent::Show) {
            WatchPlatformWindow();
        } else if (event->type() == QEvent::WindowStateChange &&
                   (Window.windowState() & kLargeStates) != 0) {
            // Once the state has been drawn: a compositor takes a change back only from the
            // state the window has shown.
            QMetaObject::invokeMethod(this, &TFixedWindowKeeper::RestoreNormalState,
                                      Qt::QueuedConnection);
        }
    } else if (watched == PlatformWindow && event->type() == QEvent::WindowStateChange &&
               event->spontaneous()) {
        if ((PlatformWindow->windowStates() & kLargeStates) != 0) {
            // Still large as the system sees it: a return asked for before the large state
            // was drawn may have gone unheard, so it is asked for again once it has been.
            QMetaObject::invokeMethod(this, &TFixedWindowKeeper::RestoreNormalState,
                                      Qt::QueuedConnection);
        }
    } else if (watched == PlatformWindow && event->type() == QEvent::Resize &&
               (PlatformWindow->windowStates() & kLargeStates) == 0 &&
               PlatformWindow->size() != Window.maximumSize()) {
        // Unbound, the window follows a resize dragged at its frame; in the normal state it
        // goes back to its size, which a compositor takes while the drag is on, too.
        QMetaObject::invokeMethod(this, &TFixedWindowKeeper::RestoreFixedSize,
                                  Qt::QueuedConnection);
    } else if (watched == PlatformWindow && event->type() == QEvent::Expose &&
               (PlatformWindow->windowStates() & kLargeStates) != 0) {
        QMetaObject::invokeMethod(this, &TFixedWindowKeeper::RestoreNormalState,
                                  Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void TFixedWindowKeeper::RestoreNormalState()
{
    if ((Window.windowState() & kLargeStates) != 0) {
        Window.setWindowState(Window.windowState() & ~kLargeStates);
    } else if (PlatformWindow != nullptr && (PlatformWindow->windowStates() & kLargeStates) != 0) {
        PlatformWindow->setWindowStates(PlatformWindow->windowStates() & ~kLargeStates);
    }
}

void TFixedWindowKeeper::RestoreFixedSize()
{
    if (PlatformWindow != nullptr && (PlatformWindow->windowStates() & kLargeStates) == 0 &&
        Window.size() != Window.maximumSize()) {
        Window.resize(Window.maximumSize());
    }
}

void TFixedWindowKeeper::WatchPlatformWindow()
{
    QWindow* platformWindow = Window.windowHandle();
    if (platformWindow == nullptr) {
        return;
    }
    const bool wayland = QGuiApplication::platformName() == QLatin1String("wayland");
    if (platformWindow != PlatformWindow) {
        PlatformWindow = platformWindow;
        platformWindow->installEventFilter(this);
        if (wayland) {
            // The widget binds the system window to its fixed size whenever its own bounds
            // are set, at times quietly: the bound is lifted again at each showing as well.
            connect(platformWindow, &QWindow::maximumWidthChanged, this,
                    &TFixedWindowKeeper::LiftSizeBound);
            connect(platformWindow, &QWindow::maximumHeightChanged, this,
                    &TFixedWindowKeeper::LiftSizeBound);
        }
    }
    if (wayland) {
        LiftSizeBound();
    }
}

void TFixedWindowKeeper::LiftSizeBound()
{
    // A maximised state the compositor configures is acknowledged before the program hears
    // of it and must then be drawn at exactly the compositor's size, or the compositor ends
    // the connection: only an unbound system window can take that size. The widget keeps
    // its fixed size, and the normal state brings the window back to it.
    constexpr QSize kUnbound(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (PlatformWindow != nullptr && PlatformWindow->maximumSize() != kUnbound) {
        PlatformWindow->setMaximumSize(kUnbound);
    }
}

}  // namespace kestrix
