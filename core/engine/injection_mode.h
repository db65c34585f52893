#pragma once

#include <optional>
#include <string_view>

namespace Core {

// How a replacement reaches the application. The raw values are the words of the
// configuration file and of the command line.
enum class InjectionMode { clipboard, keys };

// Exactly "clipboard" or "keys"; anything else (other case, spaces) is no mode.
std::optional<InjectionMode> injectionModeFromRaw(std::string_view raw) noexcept;
std::string_view rawValue(InjectionMode mode) noexcept;

} // namespace Core
