#include "app/unitDisplayCheck.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <string_view>

namespace kestrix {

namespace {

std::string_view Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace

bool ToolkitWillUseX(int argc, const char* const* argv)
{
    for (int index = 1; index < argc; ++index) {
        std::string_view argument = argv[index];
        if (argument.starts_with("--")) {
            argument.remove_prefix(1);
        }
        if (argument.starts_with("-platform") || argument.starts_with("-display")) {
            return false;
        }
    }
    const std::string_view platform = Environment("QT_QPA_PLATFORM");
    if (!platform.empty()) {
        // Options follow a colon ("xcb:nograb"); a list ("wayland;xcb") tries in turn.
        return platform.substr(0, platform.find(':')) == "xcb";
    }
    return Environment("WAYLAND_DISPLAY").empty() && Environment("XDG_SESSION_TYPE") != "wayland";
}

std::string CheckXDisplay()
{
    const std::string_view name = Environment("DISPLAY");
    if (name.empty()) {
        return "could not connect to a display: DISPLAY is not set";
    }
    // Made before any thread uses Xlib: the collector's and the toolkit's connections share it.
    XInitThreads();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return "could not connect to display " + std::string(name);
    }
    XCloseDisplay(display);
    return {};
}

}  // namespace kestrix
