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
    last_ = frontmostApplication();
    watch_ = loop_.watchConnection(
        ConnectionNumber(display_),
        [this] {
            std::lock_guard lock(mutex_);
            return !lost_ && XPending(display_) > 0;
        },
        [this] { dispatch(); });
}

X11Workspace::~X11Workspace() {
    watch_.cancel();
    XCloseDisplay(display_);
}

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
    if (changed) activeWindowChanged();
}

void X11Workspace::activeWindowChanged() {
    auto app = frontmostApplication();
    if (app == last_) return; // the window manager repeats itself
    last_ = app;
    callEachHandler(handlers_, app);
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
    return Subscription([this, id] { handlers_.erase(id); });
}

} // namespace Platform
