#pragma once

#include "core/guard/focus_snapshot.h"
#include "platform/accessibility.h"
#include "platform/secure_input.h"

#include <chrono>

namespace Bridge::FocusProbe {

// No accessibility request waits longer than this for an application that does not answer.
inline constexpr std::chrono::milliseconds messagingTimeout{200};

// Where the keyboard focus is now. Never fails: what cannot be read is absent or false.
// Any thread.
Core::FocusSnapshot snapshot(Platform::Accessibility& accessibility,
                             Platform::SecureInput& secureInput);

} // namespace Bridge::FocusProbe
