#pragma once

#include "core/engine/injection_mode.h"

#include <cstdint>

namespace Core {

// Global settings. The defaults live in Config, not here.
struct Settings {
    bool enabled;
    InjectionMode defaultMode;
    std::int64_t keysMaxLength;
    std::int64_t prePasteDelayMs;
    std::int64_t restoreDelayMs;
    bool expandWhenIMEActive;

    bool operator==(const Settings&) const = default;
};

} // namespace Core
