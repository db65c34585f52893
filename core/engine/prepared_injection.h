#pragma once

#include "core/engine/injection_mode.h"
#include "core/text/normalization.h"

#include <string>

namespace Core {

// Exactly what will be inserted, and how.
struct PreparedInjection {
    std::string text;
    InjectionMode mode = InjectionMode::clipboard;

    bool operator==(const PreparedInjection& other) const {
        return mode == other.mode && canonicallyEqual(text, other.text);
    }
};

} // namespace Core
