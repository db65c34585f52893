/*
 * Maps the two injection modes to their configuration words and back, matching whole words byte
 * for byte.
 */
#include "core/engine/injection_mode.h"

namespace Core {

std::optional<InjectionMode> injectionModeFromRaw(std::string_view raw) noexcept {
    if (raw == "clipboard") return InjectionMode::clipboard;
    if (raw == "keys") return InjectionMode::keys;
    return std::nullopt;
}

std::string_view rawValue(InjectionMode mode) noexcept {
    return mode == InjectionMode::keys ? "keys" : "clipboard";
}

} // namespace Core
