/*
 * Answers questions about windows that belong to other clients: which one is active, whether the
 * keyboard focus agrees with it, and which application and process own it. The public queries
 * install the X error handling first, because a window may disappear between two requests. They
 * prefer properties set on the root or the window itself, and turn to slower or less exact
 * sources, such as the window tree or the X-Resource extension, when those give nothing. No state
 * is kept here between calls; the caller supplies the display.
 */
#include "platform/x11/x11_window_info.h"

#include "platform/x11/x11_errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <string>

namespace Platform {

namespace {

// Owns the buffer Xlib allocates for one property read. Use a fresh one for each read and do not
// copy it: a second read would overwrite the pointer without freeing it, and a copy would free it
// twice.
struct Property {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;
    ~Property() {
        if (data) XFree(data);
    }
};

// True means only that the property exists. When its type differs from the one asked for, Xlib
// reports the actual type with a count of zero, so callers must check format and count before they
// touch the data.
bool read(Display* display, Window window, const char* name, Atom type, Property& out) {
    const Atom property = XInternAtom(display, name, False);
    unsigned long after = 0;
    // The length is in 32-bit units: 1024 of them read at most 4096 bytes, and a longer value is
    // cut there.
    const bool ok = XGetWindowProperty(display, window, property, 0, 1024, False, type, &out.type,
                                       &out.format, &out.count, &after, &out.data) == Success;
    X11Errors::takeLastError();
    return ok && out.type != None && out.data != nullptr;
}

// None when it cannot be told (the window is gone).
Window parentOf(Display* display, Window window) {
    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count)) return None;
    if (children) XFree(children);
    return parent;
}

// The top-level window that carries WM_CLASS, from a focus window that may be a child.
Window clientWindow(Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    while (window != None && window != root) {
        XClassHint hint{};
        if (XGetClassHint(display, window, &hint)) {
            XFree(hint.res_name);
            XFree(hint.res_class);
            return window;
        }
        window = parentOf(display, window);
    }
    X11Errors::takeLastError();
    return None;
}

// Asks the server which process owns the client that created the window, so it needs nothing set
// by the application. Absent when the extension is missing or no returned entry holds a positive
// pid.
std::optional<std::int32_t> resourcePid(Display* display, Window window) {
    int event = 0, error = 0;
    if (!XResQueryExtension(display, &event, &error)) return std::nullopt;
    XResClientIdSpec spec{window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    std::optional<std::int32_t> pid;
    if (XResQueryClientIds(display, 1, &spec, &count, &values) == Success) {
        for (long i = 0; i < count && !pid; ++i) {
            const pid_t value = XResGetClientPid(&values[i]);
            if (value > 0) pid = value;
        }
        XResClientIdsDestroy(count, values);
    }
    X11Errors::takeLastError();
    return pid;
}

} // namespace

std::optional<unsigned long> X11WindowInfo::activeWindow(Display* display) {
    X11Errors::install();
    Property active;
    if (read(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW, active)) {
        // A property that exists but is malformed or holds None means no active window; the focus
        // fallback below is for a missing property only.
        if (active.format != 32 || active.count < 1) return std::nullopt;
        // Xlib returns format-32 items as longs, even where a long has 64 bits, so the data must
        // not be read as 32-bit integers.
        const auto window = static_cast<Window>(reinterpret_cast<long*>(active.data)[0]);
        if (window == None) return std::nullopt;
        return window;
    }
    // No window manager keeps the property: the focus itself.
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot) return std::nullopt;
    const Window client = clientWindow(display, focus);
    if (client == None) return std::nullopt;
    return client;
}

// Settled means that the focus and the active window agree. While a switch is under way the two
// can name different windows, and the result then carries both without being settled.
WindowFocus X11WindowInfo::windowFocus(Display* display) {
    X11Errors::install();
    WindowFocus out;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    out.input = focus;
    Property active;
    if (!read(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW, active)) {
        // No window manager: the focus is all there is (the pointer's window, for PointerRoot,
        // cannot be followed).
        out.active = focus;
        out.settled = focus != None;
        return out;
    }
    if (active.format == 32 && active.count >= 1)
        out.active = static_cast<Window>(reinterpret_cast<long*>(active.data)[0]);
    // With either one missing there is nothing to compare, so the result goes back without being
    // marked settled.
    if (focus == None || out.active == None) return out;
    // Keys go to the window under the pointer: only the window manager can tell which.
    if (focus == PointerRoot) {
        out.settled = true;
        return out;
    }
    // A toolkit may give the focus to a child of its top-level window.
    const Window root = DefaultRootWindow(display);
    // Climbs from the focus towards the root until it meets the active window. With focus 12, its
    // parent 11 and active window 11, the second step settles it; reaching the root or a vanished
    // window leaves it unsettled.
    for (Window window = focus; window != None && window != root && !out.settled;
         window = parentOf(display, window))
        out.settled = window == out.active;
    X11Errors::takeLastError();
    return out;
}

// A window that exists but names no class still yields an application without an id; only a window
// that has neither a class hint nor readable attributes yields nothing.
std::optional<RunningApplication> X11WindowInfo::application(Display* display,
                                                             unsigned long window) {
    X11Errors::install(); // a vanished window must not end the process
    RunningApplication app;
    Property id;
    if (read(display, window, "_GTK_APPLICATION_ID", AnyPropertyType, id) && id.format == 8 &&
        id.count > 0)
        app.bundleID = std::string(reinterpret_cast<const char*>(id.data), id.count);
    if (!app.bundleID) {
        XClassHint hint{};
        if (XGetClassHint(display, window, &hint)) {
            if (hint.res_class && *hint.res_class) app.bundleID = hint.res_class;
            XFree(hint.res_name);
            XFree(hint.res_class);
        } else {
            X11Errors::takeLastError();
            // Not even WM_CLASS: the window is gone or was never an application's.
            XWindowAttributes attributes;
            // The attributes themselves are unused: the request only tells whether the window
            // still exists.
            if (!XGetWindowAttributes(display, window, &attributes)) {
                X11Errors::takeLastError();
                return std::nullopt;
            }
        }
    }
    app.processID = processID(display, window);
    return app;
}

std::optional<std::int32_t> X11WindowInfo::processID(Display* display, unsigned long window) {
    X11Errors::install();
    Property pid;
    std::int32_t processID = 0;
    if (read(display, window, "_NET_WM_PID", XA_CARDINAL, pid) && pid.format == 32 && pid.count > 0)
        processID = static_cast<std::int32_t>(reinterpret_cast<long*>(pid.data)[0]);
    // Zero stands for unknown, so a missing, malformed, zero or negative _NET_WM_PID leads to the
    // X-Resource lookup.
    if (processID <= 0) processID = resourcePid(display, window).value_or(0);
    if (processID <= 0) return std::nullopt;
    return processID;
}

} // namespace Platform
