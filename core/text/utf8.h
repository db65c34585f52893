#pragma once
// UTF-8 scalar access that stays defined on any byte sequence: ill-formed input decodes
// as U+FFFD, one maximal ill-formed subpart at a time.

#include <cstddef>
#include <string>
#include <string_view>

namespace Core {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct DecodedScalar {
    char32_t scalar;
    std::size_t length; // bytes consumed, at least 1
    bool valid;
};

// Decodes the scalar starting at `offset` (which must be < text.size()).
DecodedScalar decodeScalar(std::string_view text, std::size_t offset) noexcept;

bool isValidUtf8(std::string_view text) noexcept;

// The text with every ill-formed subpart replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);

void appendScalar(std::string& out, char32_t scalar);

bool isAscii(std::string_view text) noexcept;

template <typename F> void forEachScalar(std::string_view text, F&& f) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            f(static_cast<char32_t>(text[i]));
            ++i;
            continue;
        }
        DecodedScalar d = decodeScalar(text, i);
        f(d.scalar);
        i += d.length;
    }
}

std::size_t scalarCount(std::string_view text) noexcept;

} // namespace Core
