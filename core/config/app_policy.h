#pragma once

#include "core/engine/injection_mode.h"

#include <cstdint>

namespace Core {

// Everything the event path needs to know about the frontmost application.
struct AppPolicy {
    bool expansionEnabled; // false when blacklisted; Settings::enabled is checked separately
    InjectionMode mode;    // used when the snippet names no mode
    std::int64_t prePasteDelayMs;
    std::int64_t restoreDelayMs;

    bool operator==(const AppPolicy&) const = default;
};

} // namespace Core
