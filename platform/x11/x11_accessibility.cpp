#include "platform/x11/x11_accessibility.h"

#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_window_info.h"

#include <X11/Xlib.h>

namespace Platform {

std::unique_ptr<X11Accessibility> X11Accessibility::open() {
    X11Errors::install();
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    return std::unique_ptr<X11Accessibility>(new X11Accessibility(display));
}

X11Accessibility::X11Accessibility(Display* display) : display_(display) {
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
    if (!app || app->processID <= 0) return std::nullopt;
    return app->processID;
}

} // namespace Platform
