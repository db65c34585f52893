#pragma once

#include "core/text/language.h"

#include <string_view>

namespace Core::DefaultConfig {

// The commented example file written when none exists, in the given language. Its data
// decode to the same Config in both languages.
std::string_view yaml(Language language);
// In the current language.
std::string_view yaml();

} // namespace Core::DefaultConfig
