#pragma once

#include "core/engine/injection_mode.h"
#include "core/engine/paste_shortcut.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Core {

// Per-application settings. An absent field falls back to the global setting when the
// policy is computed, so "absent" and "same value as the global one" stay different.
struct AppOverride {
    std::string bundleID; // as written; a final "*" makes it a prefix pattern
    std::optional<InjectionMode> mode;
    std::optional<std::int64_t> prePasteDelayMs;
    std::optional<std::int64_t> restoreDelayMs;
    std::optional<PasteShortcut> pasteShortcut = std::nullopt;

    bool operator==(const AppOverride&) const = default;
};

} // namespace Core
