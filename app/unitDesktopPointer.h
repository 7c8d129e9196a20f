#pragma once

#include <atomic>
#include <cstdint>

#include "support/unitPointerSource.h"

using Display = struct _XDisplay;

namespace kestrix {

// The desktop's pointer for the entropy collector: read from the X server through a
// connection of its own, opened and used on the collector's thread only. Where no X display
// can be opened, the position the program last saw in its own mouse events stands in.
class TDesktopPointerSource final : public TPointerSource
{
public:
    TDesktopPointerSource() = default;
    ~TDesktopPointerSource() override;
    TDesktopPointerSource(const TDesktopPointerSource&) = delete;
    TDesktopPointerSource& operator=(const TDesktopPointerSource&) = delete;

    // Throws std::runtime_error while there is neither a display nor a tracked position.
    [[nodiscard]] TPointerPosition GetPosition() override;

    // Any thread: the pointer's latest screen position seen in the program's mouse events.
    void Track(std::int32_t x, std::int32_t y);

private:
    Display* Connection = nullptr;
    bool ConnectionTried = false;
    std::atomic<std::uint64_t> Tracked{0};  // x in the high half, y in the low half
    std::atomic<bool> HasTracked{false};
};

}  // namespace kestrix
