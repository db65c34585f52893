#pragma once

#include <string>
#include <string_view>

namespace Core {

// Full lower-case mapping with the root locale, so the result never depends on the user's
// locale (no Turkish dotless i surprises), and free of context: every sigma becomes σ, so
// two spellings of one word always compare equal.
std::string lowercased(std::string_view text);

} // namespace Core
