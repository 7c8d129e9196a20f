#pragma once

#include <atomic>
#include <cstdint>

#include "support/unitPointerSource.h"

using Display = struct _XDisplay;

namespace kestrix {

// The desktop's pointer for the entropy collector: read from the X server through a
// connection of its own, opened and used on the collector's thread only, once the window is
// known to live on that server. Otherwise (the window on Wayland, say, with an X server
// beside it whose pointer never moves), where no X display can be opened, or once it has
// gone away, the position the program last saw in its own mouse events stands in.
class TDesktopPointerSource final : public TPointerSource
{
public:
    TDesktopPointerSource();
    ~TDesktopPointerSource() override;
    TDesktopPointerSource(const TDesktopPointerSource&) = delete;
    TDesktopPointerSource& operator=(const TDesktopPointerSource&) = delete;

    // Throws std::runtime_error while there is neither a display nor a tracked position, and
    // for the read during which the display went away.
    [[nodiscard]] TPointerPosition GetPosition() override;

    // Any thread: the pointer's latest screen position seen in the program's mouse events.
    void Track(std::int32_t x, std::int32_t y);

    // Any thread, once the toolkit has chosen its platform: whether the window is on the X
    // server that DISPLAY names. Until then only tracked positions count.
    void UseDisplayPointer(bool windowOnX);

    // Xlib's handler for a lost connection is one for the whole process and ends it from
    // whichever thread noticed; the toolkit puts its own in place when it connects. Call this
    // once the toolkit has connected: the collector's connection then fails quietly, and any
    // other keeps the handler it had.
    static void KeepConnectionLossQuiet();

private:
    void ForgetConnection();

    Display* Connection = nullptr;
    bool ConnectionTried = false;
    std::atomic<bool> DisplayPointerUsed{false};
    std::atomic<bool> ConnectionLost{false};  // set by Xlib on the collector's thread
    std::atomic<std::uint64_t> Tracked{0};    // x in the high half, y in the low half
    std::atomic<bool> HasTracked{false};
};

}  // namespace kestrix
