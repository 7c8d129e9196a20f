#pragma once

#include <signal.h>
#include <sys/socket.h>

#include <string>

namespace kestrix {

// Whether the toolkit will take the X display when it starts, as far as that can be told
// before: X named as the platform, or nothing named and no Wayland session to prefer. False
// when the command line names a platform or display: the toolkit decides those itself.
[[nodiscard]] bool ToolkitWillUseX(int argc, const char* const* argv);

// Empty when the X display DISPLAY names can be reached now; otherwise the message to end
// the start with. The toolkit would abort instead.
[[nodiscard]] std::string CheckXDisplay();

// While one lives (around the toolkit's start): a crash inside the toolkit after the display
// server went away ends the start with a message and status 1, like any other lost display.
// The toolkit reads some of the server's replies without checking them (X screens, Wayland
// outputs), so a server killed at the wrong moment of its set-up makes it fault. A fault while
// the server can still be reached is left to end the process as before: that is a fault of
// its own, not a lost display. onX: the toolkit takes the X display, else a Wayland compositor.
class TDisplaySetUpGuard final
{
public:
    explicit TDisplaySetUpGuard(bool onX);
    ~TDisplaySetUpGuard();
    TDisplaySetUpGuard(const TDisplaySetUpGuard&) = delete;
    TDisplaySetUpGuard& operator=(const TDisplaySetUpGuard&) = delete;

private:
    struct sigaction PreviousSegv
    {
    };
    struct sigaction PreviousBus
    {
    };
};

}  // namespace kestrix
