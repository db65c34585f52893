#pragma once

namespace ExpanderCore {

// General category Cc.
bool isControl(char32_t scalar) noexcept;
// General category Zs.
bool isSpaceSeparator(char32_t scalar) noexcept;

} // namespace ExpanderCore
