/*
 * Decides which running instance holds a per-screen selection on the X server, and tells the
 * winner when it loses it. take() opens a connection, claims the selection under a server grab and
 * passes both to the new object, or closes the connection when another client is the owner. After
 * that, watch() ties the connection to a main loop, and dispatch() drains its events, refuses
 * conversion requests and reports the end once. The connection must stay open for as long as the
 * claim is held, because closing it gives the selection up.
 */
#include "platform/x11/x11_display_claim.h"

#include "platform/glib/glib_main_loop.h"
#include "platform/x11/x11_errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <string>

namespace Platform {

X11DisplayClaim::Result X11DisplayClaim::take() {
    X11Errors::install();
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {Outcome::noDisplay, nullptr};
    const std::string name = "VANTREL_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    // Never mapped: a selection needs a window as its owner, and this one also identifies us when
    // ownership is checked.
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, 0);
    // Looking and taking under one grab: two instances starting together cannot both win.
    XGrabServer(display);
    const Window owner = XGetSelectionOwner(display, selection);
    if (owner == None) XSetSelectionOwner(display, selection, window, CurrentTime);
    XUngrabServer(display);
    // XSetSelectionOwner has no reply, so ownership counts only once the server names our window.
    // When another owner was found, the second question is skipped.
    const bool ours = owner == None && XGetSelectionOwner(display, selection) == window;
    if (!ours) {
        XCloseDisplay(display);
        return {Outcome::heldByAnother, nullptr};
    }
    // The announcement X managers make, for whoever waits for us.
    XClientMessageEvent manager{};
    manager.type = ClientMessage;
    manager.window = DefaultRootWindow(display);
    manager.message_type = XInternAtom(display, "MANAGER", False);
    manager.format = 32;
    manager.data.l[0] = CurrentTime;
    manager.data.l[1] = static_cast<long>(selection);
    manager.data.l[2] = static_cast<long>(window);
    XSendEvent(display, DefaultRootWindow(display), False, StructureNotifyMask,
               reinterpret_cast<XEvent*>(&manager));
    XFlush(display);
    return {Outcome::claimed,
            std::unique_ptr<X11DisplayClaim>(new X11DisplayClaim(display, selection, window))};
}

X11DisplayClaim::X11DisplayClaim(Display* display, unsigned long selection, unsigned long window)
    : display_(display), selection_(selection), window_(window) {
    X11Errors::survive(display_, "display claim", &lost_);
}

X11DisplayClaim::~X11DisplayClaim() {
    watch_.cancel();
    XCloseDisplay(display_);
}

// Ends with a direct dispatch(), so onLost can run before this returns. The second argument to
// watchConnection reports events Xlib has already read into its queue, for which the socket would
// no longer turn readable.
void X11DisplayClaim::watch(GLibMainLoop& loop, std::function<void()> onLost) {
    onLost_ = std::move(onLost);
    watch_ = loop.watchConnection(
        ConnectionNumber(display_), [this] { return !lost_ && XPending(display_) > 0; },
        [this] { dispatch(); });
    // A connection already gone shows at the first read.
    dispatch();
}

void X11DisplayClaim::dispatch() {
    bool taken = false;
    // XPending reads the socket: a closed connection shows here, through the loss handler.
    while (!lost_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == SelectionClear && event.xselectionclear.selection == selection_)
            taken = true;
        if (event.type == SelectionRequest) {
            // Nothing to convert: refuse at once so that no requestor waits for us.
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XSelectionEvent refusal{};
            refusal.type = SelectionNotify;
            refusal.requestor = request.requestor;
            refusal.selection = request.selection;
            refusal.target = request.target;
            refusal.property = None;
            refusal.time = request.time;
            XSendEvent(display_, request.requestor, False, NoEventMask,
                       reinterpret_cast<XEvent*>(&refusal));
            XFlush(display_);
        }
    }
    // ended_ is set before the callback, so a later or nested dispatch() cannot report the loss
    // twice.
    if ((lost_ || taken) && !ended_) {
        ended_ = true;
        watch_.cancel();
        if (onLost_) onLost_();
    }
}

} // namespace Platform
