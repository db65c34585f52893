#include "core/engine/expansion_engine.h"

#include "core/text/grapheme.h"
#include "core/text/normalization.h"
#include "core/text/utf8.h"

namespace Core {

namespace {

std::uint64_t childKey(std::int32_t parent, std::uint32_t c) {
    // +1 keeps every real key non-zero, so 0 can mark an empty slot.
    return ((static_cast<std::uint64_t>(parent) + 1) << 32) | c;
}

// Fibonacci hashing: the product's top bits depend on every bit of the key.
std::size_t slotOf(std::uint64_t key, int shift) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
}

bool isLineBreakOrTab(const std::string& c) {
    if (c.empty()) return false;
    if (c == "\t") return true;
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

} // namespace

ExpansionEngine::ExpansionEngine(const std::vector<Snippet>& snippets) {
    nodes_.push_back(Node{}); // root
    childKeys_.assign(64, 0);
    childValues_.assign(64, kNoNode);
    childMask_ = 63;
    childShift_ = 64 - 6;

    std::vector<std::string> characters;
    for (const Snippet& s : snippets) {
        if (s.trigger.empty()) continue;
        const auto index = static_cast<std::int32_t>(snippets_.size());
        snippets_.push_back(std::make_shared<const Snippet>(s));

        characters.clear();
        for (std::string_view c : splitGraphemes(s.trigger))
            characters.push_back(toNFC(c));
        std::int32_t node = 0;
        for (auto it = characters.rbegin(); it != characters.rend(); ++it) {
            auto [pos, inserted] = charIds_.try_emplace(*it, static_cast<CharId>(charIds_.size()));
            std::int32_t next = child(node, pos->second);
            node = next != kNoNode ? next : addChild(node, pos->second);
        }
        // Equal (or canonically equivalent) triggers share a node: the first one keeps it.
        if (nodes_[node].snippet < 0) nodes_[node].snippet = index;
        capacity_ = std::max<std::int64_t>(capacity_, static_cast<std::int64_t>(characters.size()));
    }
    buffer_.assign(static_cast<std::size_t>(capacity_), kUnknownChar);
}

ExpansionEngine::CharId ExpansionEngine::idOf(const std::string& character) const {
    auto it = charIds_.find(character);
    return it == charIds_.end() ? kUnknownChar : it->second;
}

std::int32_t ExpansionEngine::child(std::int32_t node, CharId c) const {
    if (node == 0) return c < rootChildren_.size() ? rootChildren_[c] : kNoNode;
    const std::uint64_t key = childKey(node, c);
    for (std::size_t slot = slotOf(key, childShift_);; slot = (slot + 1) & childMask_) {
        const std::uint64_t k = childKeys_[slot];
        if (k == key) return childValues_[slot];
        if (k == 0) return kNoNode;
    }
}

std::int32_t ExpansionEngine::addChild(std::int32_t node, CharId c) {
    const auto created = static_cast<std::int32_t>(nodes_.size());
    nodes_.push_back(Node{});
    if (node == 0) {
        if (rootChildren_.size() <= c) rootChildren_.resize(c + 1, kNoNode);
        rootChildren_[c] = created;
        return created;
    }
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
            head_ = (head_ + buffer_.size() - 1) % buffer_.size();
        }
        return std::nullopt;
    case InputEvent::Kind::reset:
        size_ = 0;
        return std::nullopt;
    case InputEvent::Kind::character:
        break;
    }

    if (isLineBreakOrTab(event.text())) {
        size_ = 0;
        return std::nullopt;
    }
    if (capacity_ <= 0) return std::nullopt;

    const std::size_t cap = buffer_.size();
    buffer_[head_] = idOf(event.text());
    head_ = (head_ + 1) % cap;
    if (size_ < cap) ++size_;

    std::int32_t node = 0;
    std::int32_t best = -1;
    std::size_t bestLength = 0;
    std::size_t index = head_;
    for (std::size_t k = 0; k < size_; ++k) {
        index = (index + cap - 1) % cap;
        const CharId c = buffer_[index];
        if (c == kUnknownChar) break;
        node = child(node, c);
        if (node == kNoNode) break;
        if (nodes_[node].snippet >= 0) {
            best = nodes_[node].snippet;
            bestLength = k + 1;
        }
    }
    if (best < 0) return std::nullopt;
    size_ = 0;
    return Match(static_cast<std::int64_t>(bestLength), snippets_[best]);
}

} // namespace Core
