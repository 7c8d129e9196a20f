#pragma once

#include <optional>
#include <string>
#include <vector>

// What an X window on $DISPLAY tells the window manager, and what the window manager allows
// it, read from the server over a connection of the test's own: the window's toolkit keeps
// Xlib's macros out of the test.
struct TWindowProperties
{
    unsigned long TransientFor = 0;           // WM_TRANSIENT_FOR, 0 when unset
    std::vector<std::string> WindowTypes;     // _NET_WM_WINDOW_TYPE, atom names
    std::vector<std::string> AllowedActions;  // _NET_WM_ALLOWED_ACTIONS, set by the manager
};

// nullopt when the display cannot be opened.
std::optional<TWindowProperties> ReadWindowProperties(unsigned long window);

// Whether a window manager that follows the desktop hints runs on displayName, or on $DISPLAY
// when it is null.
bool WindowManagerRuns(const char* displayName = nullptr);
