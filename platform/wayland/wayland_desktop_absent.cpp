/*
 * Answers for builds without the Wayland desktop: nothing is built, so opening yields null.
 */
#include "platform/wayland/wayland_desktop_available.h"

namespace Platform {

bool waylandDesktopBuilt() {
    return false;
}

std::unique_ptr<Desktop> openWaylandDesktop(std::function<void(const std::string&)>) {
    return nullptr;
}

} // namespace Platform
