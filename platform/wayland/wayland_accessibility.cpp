#include "platform/wayland/wayland_accessibility.h"

#include "platform/atspi/atspi_focus.h"
#include "platform/wayland/wayland_workspace.h"

namespace Platform {

std::optional<std::int32_t> WaylandAccessibility::focusedApplicationProcessID() {
    return focus_ ? focus_->focusedProcessID() : std::nullopt;
}

std::optional<Subscription> WaylandAccessibility::observeWindowActivations(WindowHandler handler) {
    return workspace_.observeActivations(std::move(handler));
}

} // namespace Platform
