#pragma once

#include "platform/accessibility.h"

namespace Platform {

class DesktopBus;

// What the desktop offers for reading focused elements: whether the accessibility bus can be
// reached and the state of the desktop's accessibility switch. Main thread.
AccessibilitySupport accessibilitySupport(DesktopBus& bus);

} // namespace Platform
