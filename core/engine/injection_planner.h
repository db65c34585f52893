#pragma once

#include "core/engine/injection_mode.h"
#include "core/engine/prepared_injection.h"
#include "core/engine/snippet.h"

#include <chrono>
#include <cstdint>
#include <string_view>

namespace Core::InjectionPlanner {

// Typing is used only for short printable ASCII; everything else is pasted.
InjectionMode mode(std::string_view text, InjectionMode requested, std::int64_t keysMaxLength);

// Whether `text` may be typed key by key. In a terminal a typed line break is Return, which
// runs what stands on the line (other control characters are signals and editing keys); a
// paste arrives bracketed and runs nothing.
bool mayType(std::string_view text, bool intoTerminal);

// Renders the snippet's variables, then decides the method on the rendered text.
PreparedInjection prepare(const Snippet& snippet, InjectionMode defaultMode,
                          std::int64_t keysMaxLength, std::chrono::system_clock::time_point now,
                          std::string_view timeZone, std::string_view locale);

} // namespace Core::InjectionPlanner
