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
// copies its state and shares the immutable snippets. Not thread-safe; its owner serialises
// the calls.
//
// The triggers are kept as a compressed trie over their characters read backwards, so a
// keystroke walks back from the newest typed character for at most the longest trigger's
// length, whatever the number of snippets. Characters are interned as small integers (NFC
// text → id) at construction; the buffer holds ids, so a keystroke compares integers and
// never allocates. A run of characters that no other trigger branches from is one edge, so
// the tables grow with the number of triggers rather than with their length.
class ExpansionEngine {
public:
    // Snippets in configuration order. Empty triggers are ignored. The engine keeps its own
    // copy, its text in one block; matches share it.
    explicit ExpansionEngine(const std::vector<Snippet>& snippets = {});
    explicit ExpansionEngine(std::shared_ptr<const std::vector<Snippet>> snippets);

    std::optional<Match> handle(const InputEvent& event);

    // The longest trigger's length in characters (0 without usable snippets).
    std::int64_t capacity() const { return capacity_; }

private:
    using CharId = std::uint32_t;
    static constexpr CharId kUnknownChar = UINT32_MAX; // typed, but in no trigger
    static constexpr std::int32_t kNoNode = -1;

    struct Node {
        std::int32_t snippet = -1; // first snippet (configuration order) ending here
        // The characters of the edge into this node after its first one (which selects the
        // node among its siblings), in labels_.
        std::uint32_t labelStart = 0;
        std::uint32_t labelLength = 0;
    };

    void build();
    CharId idOf(const std::string& character) const;
    CharId label(std::uint32_t index) const {
        return narrowLabels_.empty() ? labels_[index] : narrowLabels_[index];
    }
    std::int32_t child(std::int32_t node, CharId c) const;
    std::int32_t addChild(std::int32_t node, CharId c, std::uint32_t labelStart,
                          std::uint32_t labelLength);
    void growChildTable();

    std::shared_ptr<const std::vector<Snippet>> snippets_;
    std::unordered_map<std::string, CharId> charIds_;
    std::vector<Node> nodes_;
    // The edges' characters: 16 bits each while there are few enough distinct ones, which
    // is nearly always.
    std::vector<CharId> labels_;
    std::vector<std::uint16_t> narrowLabels_;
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
