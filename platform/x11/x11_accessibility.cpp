/*
 * Answers focus queries about the active window over an X connection of its own, and passes
 * window-change subscriptions on to the workspace. The two queries take the same mutex, so one at
 * a time uses the connection, and both answer with nothing once `lost_` is set.
 */
#include "platform/x11/x11_accessibility.h"

#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_window_info.h"
#include "platform/x11/x11_workspace.h"

#include <X11/Xlib.h>

namespace Platform {

std::unique_ptr<X11Accessibility> X11Accessibility::open(AtspiFocus* focus,
                                                         X11Workspace* workspace) {
    X11Errors::install();
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    return std::unique_ptr<X11Accessibility>(new X11Accessibility(display, focus, workspace));
}

X11Accessibility::X11Accessibility(Display* display, AtspiFocus* focus, X11Workspace* workspace)
    : AtspiAccessibility(focus), display_(display), workspace_(workspace) {
    // Takes the address of `lost_`, which is why the flag is a member and lives as long as the
    // connection.
    X11Errors::survive(display_, "accessibility", &lost_);
}

X11Accessibility::~X11Accessibility() {
    XCloseDisplay(display_);
}

std::optional<std::int32_t> X11Accessibility::focusedApplicationProcessID() {
    std::lock_guard lock(mutex_);
    // Checked before any request, so a lost display is not used again.
    if (lost_) return std::nullopt;
    auto window = X11WindowInfo::activeWindow(display_);
    if (!window) return std::nullopt;
    return X11WindowInfo::processID(display_, *window);
}

std::optional<WindowFocus> X11Accessibility::windowFocus() {
    std::lock_guard lock(mutex_);
    if (lost_) return std::nullopt;
    return X11WindowInfo::windowFocus(display_);
}

std::optional<Subscription> X11Accessibility::observeWindowActivations(WindowHandler handler) {
    if (!workspace_) return std::nullopt;
    return workspace_->observeWindowActivations(std::move(handler));
}

} // namespace Platform
