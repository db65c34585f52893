#pragma once

#include "platform/secure_input.h"

namespace Bridge::SecureInput {

// Whether secure keyboard entry is on now; a platform that cannot tell says off.
bool isEnabled(Platform::SecureInput& system);

} // namespace Bridge::SecureInput
