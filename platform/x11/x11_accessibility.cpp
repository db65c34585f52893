#include "platform/x11/x11_accessibility.h"

#include "platform/atspi/atspi_focus.h"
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
    : display_(display), focus_(focus), workspace_(workspace) {
    X11Errors::survive(display_, "accessibility", &lost_);
}

X11Accessibility::~X11Accessibility() {
    XCloseDisplay(display_);
}

std::optional<std::int32_t> X11Accessibility::focusedApplicationProcessID() {
    std::lock_guard lock(mutex_);
    if (lost_) return std::nullopt;
    auto window = X11WindowInfo::activeWindow(display_);
    if (!window) return std::nullopt;
    auto app = X11WindowInfo::application(display_, *window);
    if (!app) return std::nullopt;
    return app->processID;
}

std::optional<AccessibilitySupport> X11Accessibility::support() {
    std::optional<AccessibilitySupport> now = support_;
    if (now && focus_) now->busReachable = focus_->available();
    return now;
}

std::optional<WindowFocus> X11Accessibility::windowFocus() {
    std::lock_guard lock(mutex_);
    if (lost_) return std::nullopt;
    return X11WindowInfo::windowFocus(display_);
}

std::optional<FocusedElement> X11Accessibility::focusedElement() {
    if (!focus_ || !focus_->available()) return std::nullopt;
    // The last focus event may come from an application that is no longer in front.
    const auto pid = focusedApplicationProcessID();
    if (!pid) return std::nullopt;
    return focus_->focusedElement(*pid, std::chrono::milliseconds(timeoutMs_.load()));
}

std::optional<Subscription> X11Accessibility::observeFocusChanges(std::int32_t pid,
                                                                  std::function<void()> handler) {
    // Also while the accessibility bus is away: its focus events count once it is back.
    const bool viaAtspi = focus_ != nullptr;
    if (!viaAtspi && !workspace_) return std::nullopt;
    auto shared = std::make_shared<std::function<void()>>(std::move(handler));
    Subscription elements =
        viaAtspi ? focus_->observe(pid, [shared] { (*shared)(); }) : Subscription();
    Subscription windows;
    if (workspace_)
        windows = workspace_->observeWindowActivations(
            [shared, pid](const std::optional<RunningApplication>& app) {
                if (app && app->processID == pid) (*shared)();
            });
    return Subscription([elements = std::make_shared<Subscription>(std::move(elements)),
                         windows = std::make_shared<Subscription>(std::move(windows))] {
        elements->cancel();
        windows->cancel();
    });
}

} // namespace Platform
