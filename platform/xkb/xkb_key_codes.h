#pragma once
// xkbcommon key codes (evdev + 8, the X key codes of the evdev rules and Wayland's keymap key
// codes alike) and the seam's virtual key codes, matched by physical position.

#include <cstdint>

namespace Platform::XkbKeyCodes {

// Key codes without a place in the fixed table travel as this offset plus the code, out
// of the range in which anybody looks for ordinary keys.
inline constexpr std::uint16_t unmappedBase = 0x200;

std::uint16_t virtualKeyCode(std::uint8_t xkbKeyCode);
// 0 when the virtual key code names no key.
std::uint8_t xkbKeyCode(std::uint16_t virtualKeyCode);

} // namespace Platform::XkbKeyCodes
