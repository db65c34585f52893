#pragma once
// Grapheme clusters: what this program means by "a character".

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Core {

// Byte offsets of every cluster boundary, 0 and text.size() included (just {0} for an
// empty text). `out` is cleared and reused, so a caller that keeps it allocates once.
// Ill-formed UTF-8 is split safely (each ill-formed subpart counts as a cluster of its own).
void graphemeBoundaries(std::string_view text, std::vector<std::size_t>& out);

std::vector<std::string_view> splitGraphemes(std::string_view text);

std::size_t graphemeCount(std::string_view text);

} // namespace Core
