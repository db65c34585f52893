#pragma once

#include "core/engine/injection_mode.h"

#include <optional>
#include <string>

namespace Core {

struct Snippet {
    std::string trigger;
    std::string replace;
    std::optional<InjectionMode> mode; // absent: the effective default applies

    bool operator==(const Snippet&) const = default;
};

} // namespace Core
