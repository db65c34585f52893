#pragma once

#include "platform/atspi/atspi_accessibility.h"

#include <memory>

namespace Platform {

class WaylandWorkspace;

// The focused element and its moves from AT-SPI, window changes from the compositor. The
// compositor names the active window's app id but no process: the focused application is
// the one whose element AT-SPI saw take the focus last, so an application that does not
// speak AT-SPI has none.
class WaylandAccessibility final : public AtspiAccessibility {
public:
    // Without `focus` the element and the application are always absent.
    WaylandAccessibility(AtspiFocus* focus, WaylandWorkspace& workspace)
        : AtspiAccessibility(focus), focus_(focus), workspace_(workspace) {}

    std::optional<std::int32_t> focusedApplicationProcessID() override;
    // The activated window, which has the keyboard focus: the two are one here, always
    // settled (none is a place of its own: a launcher's or a lock screen's surface).
    std::optional<WindowFocus> windowFocus() override;

protected:
    std::optional<Subscription> observeWindowActivations(WindowHandler handler) override;

private:
    AtspiFocus* focus_;
    WaylandWorkspace& workspace_;
};

} // namespace Platform
