#pragma once

#include "core/yaml/yaml_error.h"
#include "core/yaml/yaml_value.h"

#include <string_view>

namespace Core::MiniYAML {

// The greatest number of collections nested inside each other, the outermost counting as 1.
inline constexpr int maxDepth = 32;

// The whole configuration text → its root value (a mapping, a sequence or null).
// Throws YAMLError on the first problem; never returns a partial tree.
YAMLValue parse(std::string_view text);

} // namespace Core::MiniYAML
