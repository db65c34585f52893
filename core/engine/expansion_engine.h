#pragma once

#include "core/engine/input_event.h"
#include "core/engine/match.h"
#include "core/engine/snippet.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Core {

// Matches the user's typing against the snippets' triggers. A value type: copying an engine
// copies its state. Not thread-safe; its owner serialises the calls.
//
// The triggers are kept as a trie over their characters read backwards, so a keystroke
// walks back from the newest typed character for at most the longest trigger's length,
// whatever the number of snippets. Characters are interned as small integers (NFC text →
// id) at construction; the buffer holds ids, so a keystroke compares integers and never
// allocates.
class ExpansionEngine {
public:
    // Snippets in configuration order. Empty triggers are ignored.
    explicit ExpansionEngine(const std::vector<Snippet>& snippets = {});

    std::optional<Match> handle(const InputEvent& event);

    // The longest trigger's length in characters (0 without usable snippets).
    std::int64_t capacity() const { return capacity_; }

private:
    using CharId = std::uint32_t;
    static constexpr CharId kUnknownChar = UINT32_MAX; // typed, but in no trigger
    static constexpr std::int32_t kNoNode = -1;

    struct Node {
        std::int32_t snippet = -1; // first snippet (configuration order) ending here
    };

    CharId idOf(const std::string& character) const;
    std::int32_t child(std::int32_t node, CharId c) const;
    std::int32_t addChild(std::int32_t node, CharId c);
    void growChildTable();

    std::vector<std::shared_ptr<const Snippet>> snippets_;
    std::unordered_map<std::string, CharId> charIds_;
    std::vector<Node> nodes_;
    // The root's children by character id: every keystroke takes this first step.
    std::vector<std::int32_t> rootChildren_;
    // Open-addressed (parent, character) → child table for the deeper nodes; keys of 0
    // mark empty slots.
    std::vector<std::uint64_t> childKeys_;
    std::vector<std::int32_t> childValues_;
    std::uint64_t childMask_ = 0;
    int childShift_ = 64;
    std::size_t childCount_ = 0;

    std::int64_t capacity_ = 0;
    // Ring buffer of the newest typed characters; storage reserved once.
    std::vector<CharId> buffer_;
    std::size_t head_ = 0; // index of the next write
    std::size_t size_ = 0;
};

} // namespace Core
