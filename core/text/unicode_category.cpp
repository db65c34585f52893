/*
 * Answers two general-category questions about a scalar from ICU's character data.
 */
#include "core/text/unicode_category.h"

#include <unicode/uchar.h>

namespace Core {

bool isControl(char32_t scalar) noexcept {
    return u_charType(static_cast<UChar32>(scalar)) == U_CONTROL_CHAR;
}

bool isSpaceSeparator(char32_t scalar) noexcept {
    if (scalar == U' ') return true;
    // The space is the one ASCII character in Zs.
    if (scalar < 0x80) return false;
    return u_charType(static_cast<UChar32>(scalar)) == U_SPACE_SEPARATOR;
}

} // namespace Core
