/*
 * Answers focus questions from two sources: the process comes from the AT-SPI focus tracker,
 * windows and their activations from the workspace.
 */
#include "platform/wayland/wayland_accessibility.h"

#include "platform/atspi/atspi_focus.h"
#include "platform/wayland/wayland_workspace.h"

namespace Platform {

std::optional<std::int32_t> WaylandAccessibility::focusedApplicationProcessID() {
    return focus_ ? focus_->focusedProcessID() : std::nullopt;
}

std::optional<WindowFocus> WaylandAccessibility::windowFocus() {
    const std::uint64_t window = workspace_.activeWindow();
    // The active window fills both window fields, even when the workspace reports none.
    return WindowFocus{window, window, true};
}

std::optional<Subscription> WaylandAccessibility::observeWindowActivations(WindowHandler handler) {
    return workspace_.observeActivations(std::move(handler));
}

} // namespace Platform
