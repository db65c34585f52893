/*
 * Derives a grabbed flag from focus events on the window that holds the focus. The constructor
 * picks that window and puts the connection on the main loop; dispatch() then drains events, sets
 * or clears the flag, and calls followFocus() when the focus or active window has moved. The flags
 * are atomic, so isEnabled() can be read from other threads.
 */
#include "platform/x11/x11_keyboard_grab.h"

#include "platform/glib/glib_main_loop.h"
#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_window_info.h"

#include <X11/Xlib.h>

namespace Platform {

std::unique_ptr<X11KeyboardGrab> X11KeyboardGrab::open(GLibMainLoop& loop) {
    X11Errors::install();
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    return std::unique_ptr<X11KeyboardGrab>(new X11KeyboardGrab(loop, display));
}

X11KeyboardGrab::X11KeyboardGrab(GLibMainLoop& loop, Display* display) : display_(display) {
    X11Errors::survive(display_, "keyboard grab", &lost_);
    activeAtom_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    // Selected before the first followFocus(), so a change of active window in between is still
    // reported.
    XSelectInput(display_, DefaultRootWindow(display_), PropertyChangeMask);
    followFocus();
    watch_ = loop.watchConnection(
        ConnectionNumber(display_), [this] { return !lost_ && XPending(display_) > 0; },
        [this] { dispatch(); });
}

X11KeyboardGrab::~X11KeyboardGrab() {
    watch_.cancel();
    XCloseDisplay(display_);
}

// The focus window, not the root: the root is the common ancestor of the focus and any
// grab window, so it hears nothing of a grab.
void X11KeyboardGrab::followFocus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    // Neither value names a real window to select events on. If there is no active window either,
    // watched_ becomes 0 and nothing is watched until the root property changes.
    if (focus == None || focus == PointerRoot) {
        auto active = X11WindowInfo::activeWindow(display_);
        focus = active ? *active : 0;
    }
    if (focus == watched_) return;
    if (watched_) XSelectInput(display_, watched_, NoEventMask);
    watched_ = focus;
    if (watched_) XSelectInput(display_, watched_, FocusChangeMask);
    XFlush(display_);
}

void X11KeyboardGrab::dispatch() {
    // Collected over the whole queue, so a burst of changes costs one focus query.
    bool refocus = false;
    while (!lost_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == PropertyNotify && event.xproperty.atom == activeAtom_) refocus = true;
        if (event.type != FocusIn && event.type != FocusOut) continue;
        // Events of the previously watched window may still be queued and must not alter the flag.
        if (event.xfocus.window != watched_) continue;
        if (event.xfocus.mode == NotifyGrab && event.type == FocusOut)
            grabbed_ = true;
        else if (event.xfocus.mode == NotifyUngrab && event.type == FocusIn)
            grabbed_ = false;
        else if (event.xfocus.mode == NotifyNormal && event.type == FocusOut)
            refocus = true;
    }
    if (lost_) {
        // No ungrab can arrive any more, so the flag would otherwise stay set for good.
        grabbed_ = false;
        watch_.cancel();
        return;
    }
    // A grab survives no change of the active window: whoever grabbed has let go or won.
    if (refocus && !grabbed_) followFocus();
}

} // namespace Platform
