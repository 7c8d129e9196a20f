#include <X11/Xlib.h>

// Xlib's macros would rename identifiers of the test library.
#undef Bool
#undef None
#undef Status

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/unitDesktopPointer.h"
#include "tests/app/virtualDisplay.h"

using namespace kestrix;

namespace {

std::atomic<Display*> LossReported{nullptr};

// Stands in for the toolkit's handler, which would end the process.
int ToolkitLossHandler(Display* display)
{
    LossReported.store(display);
    return 0;
}

void StayAlive(Display* /*display*/, void* /*data*/) {}

}  // namespace

// The display going away must fail a pass, never end the program from the collector's thread.
TEST(TDesktopPointerSource, LostDisplayFailsQuietlyAndLeavesOtherConnectionsTheirHandler)
{
    TVirtualDisplay display;
    if (!display.Running()) {
        GTEST_SKIP() << "Xvfb could not be started";
    }
    ::setenv("DISPLAY", display.DisplayName().c_str(), 1);
    TDesktopPointerSource source;
    // Not before the window is known to be on X: its pointer may never move.
    EXPECT_THROW((void)source.GetPosition(), std::runtime_error);
    source.UseDisplayPointer(true);
    const TPointerPosition start = source.GetPosition();  // the server puts it mid-screen
    EXPECT_EQ(start.X, 512);
    EXPECT_EQ(start.Y, 384);

    // The toolkit connects later and puts its own process-wide handler in place.
    Display* toolkit = XOpenDisplay(nullptr);
    ASSERT_NE(toolkit, nullptr);
    XSetIOErrorExitHandler(toolkit, StayAlive, nullptr);
    XSetIOErrorHandler(ToolkitLossHandler);
    TDesktopPointerSource::KeepConnectionLossQuiet();

    display.Kill();
    EXPECT_THROW((void)source.GetPosition(), std::runtime_error);
    EXPECT_EQ(LossReported.load(), nullptr);

    // Without the display, the program's own mouse events stand in.
    EXPECT_THROW((void)source.GetPosition(), std::runtime_error);
    source.Track(7, -9);
    const TPointerPosition tracked = source.GetPosition();
    EXPECT_EQ(tracked.X, 7);
    EXPECT_EQ(tracked.Y, -9);

    XSync(toolkit, 0);
    EXPECT_EQ(LossReported.load(), toolkit);
    XCloseDisplay(toolkit);
}
