#pragma once

#include "core/engine/injection_mode.h"

#include <memory_resource>
#include <optional>
#include <string_view>

namespace Core {

// Its text may live in a block shared by a whole configuration (see ExpansionEngine), so
// that a reload frees one block instead of leaving thousands of small holes in the heap.
struct Snippet {
    Snippet(std::string_view trigger, std::string_view replace,
            std::optional<InjectionMode> mode = std::nullopt,
            std::pmr::memory_resource* text = std::pmr::get_default_resource())
        : trigger(trigger, text), replace(replace, text), mode(mode) {}

    std::pmr::string trigger;
    std::pmr::string replace;
    std::optional<InjectionMode> mode; // absent: the effective default applies

    bool operator==(const Snippet&) const = default;
};

} // namespace Core
