#pragma once

namespace Core {

// General category Cc.
bool isControl(char32_t scalar) noexcept;
// General category Zs.
bool isSpaceSeparator(char32_t scalar) noexcept;

} // namespace Core
