#pragma once

#include "core/engine/snippet.h"

#include <cstdint>

namespace ExpanderCore {

struct Match {
    std::int64_t deleteCount = 0; // the matched trigger's length in characters
    Snippet snippet;

    bool operator==(const Match&) const = default;
};

} // namespace ExpanderCore
