#pragma once

#include <cstddef>
#include <string>

namespace VantrelBench {

// About 10,000 snippets with triggers of 2 to 64 characters, filled up to just under the
// 1 MB limit. Long triggers are ";" and syllables from a small set, so they share many
// substrings and most candidates get past the cheap filters; short ones use other
// characters, as a real file's ";d" would otherwise shadow nearly everything. About a
// quarter of the long triggers extend or contain an earlier one and get a warning.
std::string largeConfig(std::size_t targetBytes);

} // namespace VantrelBench
