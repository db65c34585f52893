#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace Core::MiniYAML {

// Byte offsets of the cluster boundaries of one line, as graphemeBoundaries gives them.
// Most non-ASCII text (CJK, precomposed letters, emoji without joiners) has one scalar per
// cluster, which a property lookup per scalar proves; only other lines pay for full
// segmentation. `out` is reused.
void lineClusterBoundaries(std::string_view line, std::vector<std::size_t>& out);

} // namespace Core::MiniYAML
