#include "app/unitDesktopPointer.h"

#include <X11/Xlib.h>

#include <stdexcept>

namespace kestrix {

TDesktopPointerSource::~TDesktopPointerSource()
{
    // The collector has ended by now, so no other thread uses the connection.
    if (Connection != nullptr) {
        XCloseDisplay(Connection);
    }
}

TPointerPosition TDesktopPointerSource::GetPosition()
{
    if (!ConnectionTried) {
        ConnectionTried = true;
        Connection = XOpenDisplay(nullptr);
    }
    if (Connection != nullptr) {
        Window root = 0;
        Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int windowX = 0;
        int windowY = 0;
        unsigned int mask = 0;
        if (XQueryPointer(Connection, DefaultRootWindow(Connection), &root, &child, &rootX, &rootY,
                          &windowX, &windowY, &mask) == 0) {
            throw std::runtime_error("The pointer is on another screen");
        }
        return {rootX, rootY};
    }
    if (!HasTracked.load()) {
        throw std::runtime_error("No pointer position seen yet");
    }
    const std::uint64_t packed = Tracked.load();
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(packed >> 32)),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(packed))};
}

void TDesktopPointerSource::Track(std::int32_t x, std::int32_t y)
{
    // One word, so the collector never reads x of one event with y of another.
    Tracked.store(static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 |
                  static_cast<std::uint32_t>(y));
    HasTracked.store(true);
}

}  // namespace kestrix
