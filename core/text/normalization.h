#pragma once
// Canonical equivalence: texts are brought to NFC once where they enter the program and
// compared byte for byte afterwards.

#include <string>
#include <string_view>

namespace Core {

// NFC form of the text; ill-formed UTF-8 becomes U+FFFD first.
std::string toNFC(std::string_view text);

// True when the text is well-formed UTF-8 already in NFC (so toNFC would return it as is).
bool isNFC(std::string_view text) noexcept;

// Canonically equivalent texts.
bool canonicallyEqual(std::string_view a, std::string_view b);

} // namespace Core
