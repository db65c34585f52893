/*
 * Decodes, checks, repairs and encodes UTF-8. decodeScalar is the base: validation and the
 * forEachScalar loops call it for non-ASCII bytes, and toValidUtf8 joins such a loop with
 * appendScalar to rewrite ill-formed input.
 */
#include "core/text/utf8.h"

#include <unicode/utf8.h>

namespace Core {

DecodedScalar decodeScalar(std::string_view text, std::size_t offset) noexcept {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    auto i = static_cast<int32_t>(offset);
    UChar32 c;
    // U8_NEXT moves i past the scalar or the ill-formed subpart and sets c negative for the
    // latter. It always takes at least one byte, so loops that add the length come to an end.
    U8_NEXT(s, i, length, c);
    const auto consumed = static_cast<std::size_t>(i) - offset;
    if (c < 0) return {kReplacementCharacter, consumed, false};
    return {static_cast<char32_t>(c), consumed, true};
}

bool isAscii(std::string_view text) noexcept {
    for (char ch : text)
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    return true;
}

bool isValidUtf8(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        DecodedScalar d = decodeScalar(text, i);
        if (!d.valid) return false;
        i += d.length;
    }
    return true;
}

std::string toValidUtf8(std::string_view text) {
    // Valid text is copied as it stands; only ill-formed text pays for decoding and encoding.
    if (isValidUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    forEachScalar(text, [&](char32_t c) { appendScalar(out, c); });
    return out;
}

void appendScalar(std::string& out, char32_t scalar) {
    // Surrogates and values above U+10FFFF have no UTF-8 form, so U+FFFD is written in their
    // place.
    if (scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) scalar = kReplacementCharacter;
    if (scalar < 0x80) {
        out.push_back(static_cast<char>(scalar));
    } else if (scalar < 0x800) {
        // The lead byte carries the top bits and each later byte six more: U+00E9 becomes C3 A9.
        out.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else if (scalar < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (scalar >> 18)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    }
}

std::size_t scalarCount(std::string_view text) noexcept {
    std::size_t n = 0;
    forEachScalar(text, [&](char32_t) { ++n; });
    return n;
}

} // namespace Core
