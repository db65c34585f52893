#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// Ill-formed UTF-8 becomes U+FFFD.
std::u16string toUtf16(std::string_view utf8);
// Absent when the units hold an unpaired surrogate.
std::optional<std::string> toUtf8(std::u16string_view utf16);

} // namespace Platform
