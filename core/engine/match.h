#pragma once

#include "core/engine/snippet.h"

#include <cstdint>
#include <memory>

namespace Core {

// What fired: how many characters to erase and which snippet to insert. The snippet is an
// immutable value shared with the engine that produced it, so reporting a match copies no
// text (a keystroke that fires allocates nothing either).
class Match {
public:
    Match(std::int64_t deleteCount, Snippet snippet)
        : deleteCount(deleteCount), snippet_(std::make_shared<const Snippet>(std::move(snippet))) {}
    Match(std::int64_t deleteCount, std::shared_ptr<const Snippet> snippet)
        : deleteCount(deleteCount), snippet_(std::move(snippet)) {}

    std::int64_t deleteCount; // the matched trigger's length in characters, at least 1
    const Snippet& snippet() const { return *snippet_; }

    bool operator==(const Match& other) const {
        return deleteCount == other.deleteCount && snippet() == other.snippet();
    }

private:
    std::shared_ptr<const Snippet> snippet_;
};

} // namespace Core
