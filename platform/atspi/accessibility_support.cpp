/*
 * Pairs whether an accessibility bus connection is held right now with a fresh, blocking read of
 * the switch.
 */
#include "platform/atspi/accessibility_support.h"

#include "platform/atspi/accessibility_switch.h"
#include "platform/desktop_bus/desktop_bus.h"

namespace Platform {

AccessibilitySupport accessibilitySupport(DesktopBus& bus) {
    return {bus.accessibility() != nullptr, accessibilitySwitchOn(bus)};
}

} // namespace Platform
