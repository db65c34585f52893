#pragma once
// The one UTF-16 codec of the program: the seam carries key text as UTF-16 units.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Ill-formed UTF-8 becomes U+FFFD.
std::u16string toUtf16(std::string_view utf8);
// Absent when the units hold an unpaired surrogate.
std::optional<std::string> toUtf8(std::u16string_view utf16);

// One scalar value as one or two units.
void appendUtf16(std::u16string& out, char32_t scalar);
// The scalar values of `utf16`; an unpaired surrogate stands for itself.
std::vector<char32_t> scalarsOf(std::u16string_view utf16);

} // namespace Platform
