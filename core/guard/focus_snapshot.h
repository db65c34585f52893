#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Core {

// Where the keyboard focus was at one moment, as far as injection safety is concerned.
struct FocusSnapshot {
    std::optional<std::int32_t> processID;
    bool secureInput = false;
    bool secureTextFieldFocused = false;
    std::optional<std::string> focusedRole;

    bool operator==(const FocusSnapshot&) const = default;
};

} // namespace Core
