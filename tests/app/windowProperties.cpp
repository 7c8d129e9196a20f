/*
 * Reads, over an Xlib connection that each function opens and closes itself, the hints a window
 * carries and whether a window manager has announced itself on the root window. ReadAtoms turns an
 * ATOM-typed property into atom names, and ReadWindowProperties combines two such lists with the
 * transient-for hint.
 */
#include "tests/app/windowProperties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The atoms of a property of type ATOM, by name; empty when it is unset.
std::vector<std::string> ReadAtoms(Display* display, Window window, const char* property)
{
    std::vector<std::string> names;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Reads at most 1024 32-bit items of type ATOM; an unset property yields no data, so names
    // stays empty.
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1024, False,
                           XA_ATOM, &type, &format, &count, &remaining, &data) == Success &&
        data != nullptr) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long index = 0; index < count; ++index) {
            // An atom whose name cannot be fetched is skipped, so the list can be shorter than
            // count.
            if (char* name = XGetAtomName(display, atoms[index]); name != nullptr) {
                names.emplace_back(name);
                XFree(name);
            }
        }
        XFree(data);
    }
    return names;
}

}  // namespace

std::optional<TWindowProperties> ReadWindowProperties(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return std::nullopt;
    }
    TWindowProperties properties;
    Window parent = 0;
    // A nonzero return means the hint is set; otherwise TransientFor keeps 0.
    if (XGetTransientForHint(display, window, &parent) != 0) {
        properties.TransientFor = parent;
    }
    properties.WindowTypes = ReadAtoms(display, window, "_NET_WM_WINDOW_TYPE");
    properties.AllowedActions = ReadAtoms(display, window, "_NET_WM_ALLOWED_ACTIONS");
    XCloseDisplay(display);
    return properties;
}

bool WindowManagerRuns(const char* displayName)
{
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr) {
        return false;
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // True only when the root holds exactly one WINDOW value under this name.
    const bool runs =
        XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &remaining, &data) == Success &&
        count == 1;
    // Freed on every outcome, even when the count did not match.
    if (data != nullptr) {
        XFree(data);
    }
    XCloseDisplay(display);
    return runs;
}
