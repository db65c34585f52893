/*
 * Converts between UTF-8 and UTF-16 by way of single scalar values, with ICU's macros handling
 * surrogate pairs.
 */
#include "platform/utf16.h"

#include "core/text/utf8.h"

#include <unicode/utf16.h>

namespace Platform {

void appendUtf16(std::u16string& out, char32_t scalar) {
    if (U16_LENGTH(scalar) == 1) {
        out.push_back(static_cast<char16_t>(scalar));
    } else {
        out.push_back(static_cast<char16_t>(U16_LEAD(scalar)));
        out.push_back(static_cast<char16_t>(U16_TRAIL(scalar)));
    }
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough in one go for well-formed text: one to three bytes become one unit, four bytes become
    // two.
    out.reserve(utf8.size());
    Core::forEachScalar(utf8, [&](char32_t c) { appendUtf16(out, c); });
    return out;
}

std::vector<char32_t> scalarsOf(std::u16string_view utf16) {
    std::vector<char32_t> out;
    out.reserve(utf16.size());
    const std::size_t length = utf16.size();
    for (std::size_t i = 0; i < length;) {
        UChar32 c;
        // Advances i by one or two units. An unpaired surrogate comes out unchanged, which is how
        // toUtf8 can detect it and give up.
        U16_NEXT(utf16.data(), i, length, c);
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

std::optional<std::string> toUtf8(std::u16string_view utf16) {
    std::string out;
    for (char32_t c : scalarsOf(utf16)) {
        if (U_IS_SURROGATE(c)) return std::nullopt;
        Core::appendScalar(out, c);
    }
    return out;
}

} // namespace Platform
