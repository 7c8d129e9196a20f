/*
 * Passes the global position of every mouse move, press and release to a pointer source, and tells
 * it once whether to read the desktop pointer from X.
 */
#include "app/unitPointerTracker.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>

namespace kestrix {

TPointerTracker::TPointerTracker(TDesktopPointerSource& source, QObject* parent)
    : QObject(parent), Source(source)
{
    // The platform, not DISPLAY: Qt prefers Wayland when both are set.
    Source.UseDisplayPointer(QGuiApplication::platformName() == QLatin1String("xcb"));
}

bool TPointerTracker::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
            // Coordinates are cut to whole pixels, not rounded; the event still goes on to its
            // receiver.
            Source.Track(static_cast<std::int32_t>(global.x()),
                         static_cast<std::int32_t>(global.y()));
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kestrix
