#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Platform {

// Bits of the modifier state a layout is asked about (the classic modifier bits shifted
// right by 8).
namespace ModifierState {
inline constexpr std::uint32_t command = 1;
inline constexpr std::uint32_t shift = 2;
inline constexpr std::uint32_t alphaLock = 4;
inline constexpr std::uint32_t option = 8;
inline constexpr std::uint32_t control = 16;
inline constexpr std::uint32_t numLock = 32;
} // namespace ModifierState

// An immutable keyboard layout: what one key press produces, as UTF-16 code units.
class KeyboardLayout {
public:
    static constexpr std::size_t maxUnits = 4;

    virtual ~KeyboardLayout() = default;
    // The key-down output of `keyCode` under `modifierState`, with dead keys not composed (a
    // dead key yields its accent at once). Absent when the key produces nothing; at most
    // maxUnits code units.
    virtual std::optional<std::u16string> translate(std::uint16_t keyCode,
                                                    std::uint32_t modifierState) const = 0;
};

} // namespace Platform
