#pragma once

#include "platform/secure_input.h"

namespace MacBridge::SecureInput {

// Whether secure keyboard entry is on now; a platform that cannot tell says off.
bool isEnabled(Platform::SecureInput& system);

} // namespace MacBridge::SecureInput
