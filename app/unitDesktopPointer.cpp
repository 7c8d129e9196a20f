#include "app/unitDesktopPointer.h"

#include <X11/Xlib.h>

#include <stdexcept>

namespace kestrix {

namespace {

// The collector's connection, for the process-wide handler to tell it from the toolkit's.
std::atomic<Display*> QuietConnection{nullptr};
std::atomic<XIOErrorHandler> PreviousLossHandler{nullptr};

int HandleConnectionLoss(Display* display)
{
    if (display == QuietConnection.load()) {
        // Returning hands over to the connection's own exit handler, which does not exit.
        return 0;
    }
    const XIOErrorHandler previous = PreviousLossHandler.load();
    return previous != nullptr ? previous(display) : 0;
}

void InstallLossHandler()
{
    const XIOErrorHandler previous = XSetIOErrorHandler(HandleConnectionLoss);
    if (previous != HandleConnectionLoss) {
        PreviousLossHandler.store(previous);
    }
}

// Xlib calls this instead of exit() once the connection is lost; the read in progress then
// fails and the collector's pass with it.
void NoteConnectionLoss(Display* /*display*/, void* lost)
{
    static_cast<std::atomic<bool>*>(lost)->store(true);
}

}  // namespace

TDesktopPointerSource::TDesktopPointerSource()
{
    // Before the collector's thread and the toolkit's first use Xlib, each on its own thread.
    XInitThreads();
}

TDesktopPointerSource::~TDesktopPointerSource()
{
    // The collector has ended by now, so no other thread uses the connection.
    ForgetConnection();
}

void TDesktopPointerSource::KeepConnectionLossQuiet()
{
    InstallLossHandler();
}

TPointerPosition TDesktopPointerSource::GetPosition()
{
    if (!ConnectionTried && DisplayPointerUsed.load()) {
        ConnectionTried = true;
        Connection = XOpenDisplay(nullptr);
        if (Connection != nullptr) {
            XSetIOErrorExitHandler(Connection, NoteConnectionLoss, &ConnectionLost);
            QuietConnection.store(Connection);
            // Until the toolkit connects, the handler in place is Xlib's own, which exits.
            InstallLossHandler();
        }
    }
    if (Connection != nullptr) {
        Window root = 0;
        Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int windowX = 0;
        int windowY = 0;
        unsigned int mask = 0;
        const Bool onScreen = XQueryPointer(Connection, DefaultRootWindow(Connection), &root,
                                            &child, &rootX, &rootY, &windowX, &windowY, &mask);
        if (ConnectionLost.load()) {
            ForgetConnection();
            throw std::runtime_error("The display has gone away");
        }
        if (onScreen == 0) {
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

void TDesktopPointerSource::ForgetConnection()
{
    if (Connection == nullptr) {
        return;
    }
    // A lost connection is closed without a word to the server; the handlers stay quiet
    // until it is freed.
    XCloseDisplay(Connection);
    QuietConnection.store(nullptr);
    Connection = nullptr;
}

void TDesktopPointerSource::UseDisplayPointer(bool windowOnX)
{
    DisplayPointerUsed.store(windowOnX);
}

void TDesktopPointerSource::Track(std::int32_t x, std::int32_t y)
{
    // One word, so the collector never reads x of one event with y of another.
    Tracked.store(static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 |
                  static_cast<std::uint32_t>(y));
    HasTracked.store(true);
}

}  // namespace kestrix
