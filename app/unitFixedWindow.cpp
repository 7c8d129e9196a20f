#include "app/unitFixedWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace kestrix {

namespace {

constexpr Qt::WindowStates kLargeStates = Qt::WindowMaximized | Qt::WindowFullScreen;

}  // namespace

TFixedWindowKeeper::TFixedWindowKeeper(QWidget& window) : QObject(&window), Window(window)
{
    Window.installEventFilter(this);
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
        } else if (SizeReleased) {
            // The compositor has configured the normal state again: the fixed size holds.
            SizeReleased = false;
            PlatformWindow->setMaximumSize(Window.maximumSize());
        }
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

void TFixedWindowKeeper::WatchPlatformWindow()
{
    QWindow* platformWindow = Window.windowHandle();
    if (platformWindow == nullptr || platformWindow == PlatformWindow) {
        return;
    }
    PlatformWindow = platformWindow;
    platformWindow->installEventFilter(this);
    connect(platformWindow, &QWindow::windowStateChanged, this,
            &TFixedWindowKeeper::PlatformStateChanged);
}

void TFixedWindowKeeper::PlatformStateChanged(Qt::WindowState state)
{
    // A requested maximised state is acknowledged before the window hears of it, and then
    // has to be drawn at the compositor's size: the bound must be gone by then. A full
    // screen may be drawn smaller, and other systems take the size the window keeps.
    if (state != Qt::WindowMaximized || SizeReleased ||
        QGuiApplication::platformName() != QLatin1String("wayland")) {
        return;
    }
    SizeReleased = true;
    PlatformWindow->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

}  // namespace kestrix
