#pragma once

#include "platform/permissions.h"

namespace Bridge::Permissions {

// The state at the moment of the call; with `prompt` the system may also ask the user.
bool accessibilityGranted(Platform::Permissions& system, bool prompt);
bool inputMonitoringGranted(Platform::Permissions& system);
bool requestInputMonitoring(Platform::Permissions& system);

} // namespace Bridge::Permissions
