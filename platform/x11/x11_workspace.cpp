/*
 * Follows the active window over a display connection of its own and tells observers when the
 * window or its application changes. The main loop watches the connection; pending events are
 * drained together, the current state is queried afresh, and handlers run only if it differs from
 * the last one remembered. One mutex guards the use of the connection, while the handler maps and
 * the remembered state lie outside it and belong to the main thread.
 */
#include "platform/x11/x11_workspace.h"

#include "platform/call_each_handler.h"
#include "platform/glib/glib_main_loop.h"
#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_window_info.h"

#include <X11/Xlib.h>
#include <vector>

namespace Platform {

std::unique_ptr<X11Workspace> X11Workspace::open(GLibMainLoop& loop) {
    X11Errors::install();
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    return std::unique_ptr<X11Workspace>(new X11Workspace(loop, display));
}

X11Workspace::X11Workspace(GLibMainLoop& loop, Display* display) : loop_(loop), display_(display) {
    X11Errors::survive(display_, "workspace", &lost_);
    activeAtom_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    XSelectInput(display_, DefaultRootWindow(display_), PropertyChangeMask | FocusChangeMask);
    // The starting state is remembered, so the first notification is compared with it and reports
    // a real change only.
    if (auto window = X11WindowInfo::activeWindow(display_)) {
        lastWindow_ = *window;
        last_ = X11WindowInfo::application(display_, *window);
    }
    watch_ = loop_.watchConnection(
        ConnectionNumber(display_),
        [this] {
            // A query made elsewhere on this connection can pull events off the socket into Xlib's
            // queue, so the queue is asked, under the lock that those queries take.
            std::lock_guard lock(mutex_);
            return !lost_ && XPending(display_) > 0;
        },
        [this] { dispatch(); });
}

X11Workspace::~X11Workspace() {
    // The watch's callbacks use the display, so they must stop before it is closed.
    watch_.cancel();
    XCloseDisplay(display_);
}

// However many relevant events are waiting, they lead to one fresh query after the queue is empty.
void X11Workspace::dispatch() {
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        while (!lost_ && XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == PropertyNotify && event.xproperty.atom == activeAtom_) changed = true;
            // Without a window manager only the focus moves.
            if (event.type == FocusIn || event.type == FocusOut) changed = true;
        }
    }
    if (lost_) watch_.cancel();
    // Called with the lock released, since activeWindowChanged() takes the same non-recursive
    // mutex.
    if (changed) activeWindowChanged();
}

void X11Workspace::activeWindowChanged() {
    unsigned long window = 0;
    std::optional<RunningApplication> app;
    {
        std::lock_guard lock(mutex_);
        if (lost_) return;
        if (auto active = X11WindowInfo::activeWindow(display_)) {
            window = *active;
            app = X11WindowInfo::application(display_, window);
        }
    }
    // The window manager repeats itself.
    const bool windowChanged = window != lastWindow_;
    // Moving between two windows of one application changes the window but not the application, so
    // only the window handlers hear of it. They run without the lock, which lets a handler call
    // frontmostApplication() without deadlock.
    const bool appChanged = app != last_;
    lastWindow_ = window;
    last_ = app;
    if (windowChanged) callEachHandler(windowHandlers_, app);
    if (appChanged) callEachHandler(handlers_, app);
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() {
    std::lock_guard lock(mutex_);
    if (lost_) return std::nullopt;
    auto window = X11WindowInfo::activeWindow(display_);
    if (!window) return std::nullopt;
    return X11WindowInfo::application(display_, *window);
}

Subscription X11Workspace::observeActivations(
    std::function<void(const std::optional<RunningApplication>&)> handler) {
    const auto id = nextHandler_++;
    handlers_.emplace(id, std::move(handler));
    // The callback holds this object, so the subscription must end before the workspace does.
    return Subscription([this, id] { handlers_.erase(id); });
}

Subscription X11Workspace::observeWindowActivations(
    std::function<void(const std::optional<RunningApplication>&)> handler) {
    const auto id = nextHandler_++;
    windowHandlers_.emplace(id, std::move(handler));
    return Subscription([this, id] { windowHandlers_.erase(id); });
}

} // namespace Platform
