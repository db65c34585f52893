/*
 * Finds the longest trigger that ends at the character just typed. build() turns each trigger into
 * NFC characters, numbers them, and stores the triggers last character first in a compressed trie,
 * where a node's label holds the run of characters its triggers share. handle() keeps recent
 * character ids in a ring buffer and walks from the newest one backwards through that trie. The
 * constructors run build() first, because it sizes the ring and fills the tables that handle()
 * reads. A match empties the history and shares ownership of the snippets.
 */
#include "core/engine/expansion_engine.h"

#include "core/text/grapheme.h"
#include "core/text/normalization.h"
#include "core/text/utf8.h"

#include <algorithm>
#include <memory_resource>

namespace Core {

namespace {

// The parent fills the upper 32 bits and the character id the lower, so distinct pairs never
// collide: parent 2 and id 5 give (3 << 32) | 5.
std::uint64_t childKey(std::int32_t parent, std::uint32_t c) {
    // +1 keeps every real key non-zero, so 0 can mark an empty slot.
    return ((static_cast<std::uint64_t>(parent) + 1) << 32) | c;
}

// Fibonacci hashing: the product's top bits depend on every bit of the key.
std::size_t slotOf(std::uint64_t key, int shift) {
    // shift is 64 minus the table's bit count: 64 slots need 6 bits, so 58 leaves an index from 0
    // to 63.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
}

bool isLineBreakOrTab(const std::string& c) {
    if (c.empty()) return false;
    if (c == "\t") return true;
    // The first scalar decides, so CR LF arriving as one character counts as a line break.
    char32_t first = decodeScalar(c, 0).scalar;
    switch (first) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// One configuration's snippets with their text in one block, both freed at once. Copied
// off the parse, whose strings lie scattered among its own temporaries: kept there, each
// reload would leave the heap more fragmented.
struct SnippetBlock {
    // The resource requires an initial size above zero, hence at least 1 even when no string needs
    // space.
    explicit SnippetBlock(std::size_t textBytes) : text(std::max<std::size_t>(textBytes, 1)) {}
    std::pmr::monotonic_buffer_resource text;
    std::vector<Snippet> snippets; // after the text: destroyed first
};

std::shared_ptr<const std::vector<Snippet>> inOneBlock(const std::vector<Snippet>& snippets) {
    // A string no longer than an empty one's capacity is stored inside the object and takes
    // nothing from the block. With a capacity of 15, 10 bytes add 0 and 20 bytes add 21, counting
    // the terminator.
    const std::size_t inPlace = std::pmr::string().capacity();
    const auto bytes = [inPlace](const std::pmr::string& s) {
        return s.size() > inPlace ? s.size() + 1 : 0;
    };
    std::size_t textBytes = 0;
    for (const Snippet& s : snippets)
        textBytes += bytes(s.trigger) + bytes(s.replace);
    auto block = std::make_shared<SnippetBlock>(textBytes);
    block->snippets.reserve(snippets.size());
    for (const Snippet& s : snippets)
        block->snippets.emplace_back(s.trigger, s.replace, s.mode, &block->text);
    // Aliasing pointer: it points at the vector but keeps the whole block alive, text included.
    return {block, &block->snippets};
}

const std::vector<Snippet> noSnippets;

} // namespace

ExpansionEngine::ExpansionEngine(const std::vector<Snippet>& snippets)
    : snippets_(inOneBlock(snippets)) {
    build();
}

// Null means no snippets. The caller's vector is copied, not shared.
ExpansionEngine::ExpansionEngine(std::shared_ptr<const std::vector<Snippet>> snippets)
    : ExpansionEngine(snippets ? *snippets : noSnippets) {}

// From the triggers read backwards and sorted, each node's triggers are one range; an edge
// runs as far as they all agree.
void ExpansionEngine::build() {
    nodes_.push_back(Node{}); // root
    childKeys_.assign(64, 0);
    childValues_.assign(64, kNoNode);
    childMask_ = 63;
    childShift_ = 64 - 6;

    struct Trigger {
        std::size_t start;  // in ids
        std::size_t length; // in characters
        std::int32_t snippet;
    };
    std::vector<CharId> ids; // every trigger's characters, last first
    std::vector<Trigger> triggers;
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < snippets_->size(); ++i) {
        const std::pmr::string& trigger = (*snippets_)[i].trigger;
        // Skipped triggers leave gaps, so each Trigger records its snippet's index.
        if (trigger.empty()) continue;
        characters.clear();
        for (std::string_view c : splitGraphemes(trigger))
            characters.push_back(toNFC(c));
        triggers.push_back({ids.size(), characters.size(), static_cast<std::int32_t>(i)});
        for (auto it = characters.rbegin(); it != characters.rend(); ++it) {
            // Ids are dense from 0 in order of first appearance, which lets rootChildren_ be
            // indexed by them.
            auto [pos, inserted] = charIds_.try_emplace(*it, static_cast<CharId>(charIds_.size()));
            ids.push_back(pos->second);
        }
        capacity_ = std::max<std::int64_t>(capacity_, static_cast<std::int64_t>(characters.size()));
    }
    const auto at = [&](const Trigger& t, std::size_t k) { return ids[t.start + k]; };
    // Equal (or canonically equivalent) triggers end at one node: the first one keeps it.
    std::sort(triggers.begin(), triggers.end(), [&](const Trigger& a, const Trigger& b) {
        const auto x = ids.begin() + static_cast<std::ptrdiff_t>(a.start);
        const auto y = ids.begin() + static_cast<std::ptrdiff_t>(b.start);
        const auto [ex, ey] = std::mismatch(x, x + static_cast<std::ptrdiff_t>(a.length), y,
                                            y + static_cast<std::ptrdiff_t>(b.length));
        // When a runs out first it is a prefix of b and sorts before it; identical sequences fall
        // back to configuration order.
        if (ex == x + static_cast<std::ptrdiff_t>(a.length))
            return ey != y + static_cast<std::ptrdiff_t>(b.length) || a.snippet < b.snippet;
        return ey != y + static_cast<std::ptrdiff_t>(b.length) && *ex < *ey;
    });

    // Triggers from begin up to end share their first depth characters, and node stands for that
    // shared part.
    struct Range {
        std::size_t begin, end, depth;
        std::int32_t node;
    };
    std::vector<Range> pending{{0, triggers.size(), 0, 0}};
    while (!pending.empty()) {
        const Range r = pending.back();
        pending.pop_back();
        std::size_t i = r.begin;
        for (; i < r.end && triggers[i].length == r.depth; ++i)
            if (nodes_[static_cast<std::size_t>(r.node)].snippet < 0)
                nodes_[static_cast<std::size_t>(r.node)].snippet = triggers[i].snippet;
        while (i < r.end) {
            const CharId c = at(triggers[i], r.depth);
            std::size_t j = i + 1;
            while (j < r.end && at(triggers[j], r.depth) == c)
                ++j;
            // Sorted, so the first and last of the range agree exactly as far as all do.
            const Trigger& first = triggers[i];
            // "cat" and "hat" read backwards are t, a, c and t, a, h. From the root the edge is
            // keyed by t, depth grows to 2 and the label is just a; c and h then become two
            // children with empty labels.
            const Trigger& last = triggers[j - 1];
            std::size_t depth = r.depth + 1;
            while (depth < first.length && depth < last.length &&
                   at(first, depth) == at(last, depth))
                ++depth;
            const auto labelStart = static_cast<std::uint32_t>(labels_.size());
            labels_.insert(labels_.end(),
                           ids.begin() + static_cast<std::ptrdiff_t>(first.start + r.depth + 1),
                           ids.begin() + static_cast<std::ptrdiff_t>(first.start + depth));
            const std::int32_t node =
                addChild(r.node, c, labelStart, static_cast<std::uint32_t>(depth - r.depth - 1));
            pending.push_back({i, j, depth, node});
            i = j;
        }
    }
    nodes_.shrink_to_fit();
    // With at most 65535 characters the highest id is 65534, so 16 bits hold each label.
    if (charIds_.size() <= UINT16_MAX) {
        narrowLabels_.assign(labels_.begin(), labels_.end());
        labels_ = {};
    }
    labels_.shrink_to_fit();
    rootChildren_.shrink_to_fit();
    buffer_.assign(static_cast<std::size_t>(capacity_), kUnknownChar);
}

// Keys are NFC text and the character is looked up as it stands, so only its NFC form is found.
ExpansionEngine::CharId ExpansionEngine::idOf(const std::string& character) const {
    auto it = charIds_.find(character);
    return it == charIds_.end() ? kUnknownChar : it->second;
}

std::int32_t ExpansionEngine::child(std::int32_t node, CharId c) const {
    if (node == 0) return c < rootChildren_.size() ? rootChildren_[c] : kNoNode;
    const std::uint64_t key = childKey(node, c);
    // The probe ends because addChild keeps at least half the slots empty.
    for (std::size_t slot = slotOf(key, childShift_);; slot = (slot + 1) & childMask_) {
        const std::uint64_t k = childKeys_[slot];
        if (k == key) return childValues_[slot];
        if (k == 0) return kNoNode;
    }
}

std::int32_t ExpansionEngine::addChild(std::int32_t node, CharId c, std::uint32_t labelStart,
                                       std::uint32_t labelLength) {
    const auto created = static_cast<std::int32_t>(nodes_.size());
    nodes_.push_back(Node{-1, labelStart, labelLength});
    if (node == 0) {
        if (rootChildren_.size() <= c) rootChildren_.resize(c + 1, kNoNode);
        rootChildren_[c] = created;
        return created;
    }
    // Growing changes mask and shift, so it comes before the slot is computed. 64 slots take 32
    // children; the 33rd doubles the table.
    if ((childCount_ + 1) * 2 > childKeys_.size()) growChildTable();
    const std::uint64_t key = childKey(node, c);
    std::size_t slot = slotOf(key, childShift_);
    while (childKeys_[slot] != 0)
        slot = (slot + 1) & childMask_;
    childKeys_[slot] = key;
    childValues_[slot] = created;
    ++childCount_;
    return created;
}

void ExpansionEngine::growChildTable() {
    std::vector<std::uint64_t> keys(childKeys_.size() * 2, 0);
    std::vector<std::int32_t> values(childKeys_.size() * 2, kNoNode);
    const std::uint64_t mask = keys.size() - 1;
    // Twice the slots need one more index bit, so the shift drops by one and each key must be
    // placed anew.
    const int shift = childShift_ - 1;
    for (std::size_t i = 0; i < childKeys_.size(); ++i) {
        if (childKeys_[i] == 0) continue;
        std::size_t slot = slotOf(childKeys_[i], shift);
        while (keys[slot] != 0)
            slot = (slot + 1) & mask;
        keys[slot] = childKeys_[i];
        values[slot] = childValues_[i];
    }
    childKeys_.swap(keys);
    childValues_.swap(values);
    childMask_ = mask;
    childShift_ = shift;
}

std::optional<Match> ExpansionEngine::handle(const InputEvent& event) {
    switch (event.kind()) {
    case InputEvent::Kind::backspace:
        if (size_ > 0) {
            --size_;
            // Adding the size first avoids unsigned underflow: from 0 in a ring of 5, head_ moves
            // to 4.
            head_ = (head_ + buffer_.size() - 1) % buffer_.size();
        }
        return std::nullopt;
    case InputEvent::Kind::reset:
        // Old ids stay in the ring but are out of reach, since the walk stops after size_
        // characters.
        size_ = 0;
        return std::nullopt;
    case InputEvent::Kind::character:
        break;
    }

    if (isLineBreakOrTab(event.text())) {
        size_ = 0;
        return std::nullopt;
    }
    // Without triggers the ring is empty, and the modulo below would divide by zero.
    if (capacity_ <= 0) return std::nullopt;

    const std::size_t cap = buffer_.size();
    // Unknown characters take a place too, so a backspace removes the right one and no match
    // reaches across them.
    buffer_[head_] = idOf(event.text());
    head_ = (head_ + 1) % cap;
    if (size_ < cap) ++size_;

    std::int32_t node = 0;
    std::int32_t best = -1;
    std::size_t bestLength = 0;
    std::size_t index = head_;
    std::size_t k = 0;
    const auto older = [&] {
        index = (index + cap - 1) % cap;
        ++k;
        return buffer_[index];
    };
    while (k < size_) {
        const CharId c = older();
        if (c == kUnknownChar) break;
        node = child(node, c);
        if (node == kNoNode) break;
        const Node& n = nodes_[static_cast<std::size_t>(node)];
        // Checked before the label is compared, so older() never reads stale entries beyond the
        // history.
        if (size_ - k < n.labelLength) break;
        std::uint32_t i = 0;
        while (i < n.labelLength && older() == label(n.labelStart + i))
            ++i;
        if (i < n.labelLength) break;
        // The walk goes on after a hit, so a longer trigger replaces a shorter one: with "b" and
        // "ab", typing ab picks "ab" with length 2.
        if (n.snippet >= 0) {
            best = n.snippet;
            bestLength = k;
        }
    }
    if (best < 0) return std::nullopt;
    // Characters used by this match cannot count towards the next.
    size_ = 0;
    // Shares the engine's snippets: no copy, no allocation.
    return Match(
        static_cast<std::int64_t>(bestLength),
        std::shared_ptr<const Snippet>(snippets_, &(*snippets_)[static_cast<std::size_t>(best)]));
}

} // namespace Core
