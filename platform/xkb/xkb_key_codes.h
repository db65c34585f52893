#pragma once
// X key codes (evdev + 8) and the seam's virtual key codes, matched by physical position.

#include <cstdint>

namespace Platform::X11KeyCodes {

// X key codes without a place in the fixed table travel as this offset plus the code, out
// of the range in which anybody looks for ordinary keys.
inline constexpr std::uint16_t unmappedBase = 0x200;

std::uint16_t virtualKeyCode(std::uint8_t xKeyCode);
// 0 when the virtual key code names no X key.
std::uint8_t xKeyCode(std::uint16_t virtualKeyCode);

} // namespace Platform::X11KeyCodes
