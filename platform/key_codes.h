#pragma once
// Virtual key codes by physical position on an ANSI keyboard, the numbering the seam uses.

#include <cstdint>

namespace Platform::KeyCode {

inline constexpr std::uint16_t a = 0;
inline constexpr std::uint16_t e = 14;
inline constexpr std::uint16_t v = 9;
inline constexpr std::uint16_t c = 8;
inline constexpr std::uint16_t returnKey = 36;
inline constexpr std::uint16_t tab = 48;
inline constexpr std::uint16_t space = 49;
inline constexpr std::uint16_t backspace = 51;
inline constexpr std::uint16_t escape = 53;
inline constexpr std::uint16_t f1 = 122;
// Where a Mac keyboard has Help.
inline constexpr std::uint16_t insert = 114;
inline constexpr std::uint16_t leftArrow = 123;
inline constexpr std::uint16_t rightArrow = 124;
inline constexpr std::uint16_t downArrow = 125;
inline constexpr std::uint16_t upArrow = 126;

} // namespace Platform::KeyCode
