/*
 * Pairs whether an accessibility bus could be reached with the state of the accessibility switch,
 * both asked through one DesktopBus.
 */
#include "platform/desktop_bus/accessibility_support.h"

#include "platform/desktop_bus/accessibility_switch.h"
#include "platform/desktop_bus/desktop_bus.h"

namespace Platform {

AccessibilitySupport accessibilitySupport(DesktopBus& bus) {
    return {bus.accessibility() != nullptr, accessibilitySwitchOn(bus)};
}

} // namespace Platform
