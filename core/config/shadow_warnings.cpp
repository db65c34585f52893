#include "core/config/config.h"

#include "core/text/grapheme.h"
#include "core/text/language.h"
#include "core/text/normalization.h"

#include <cstring>

namespace ExpanderCore {

namespace {

// Polynomial hashes modulo the Mersenne prime 2^61 - 1: a substring's hash comes from two
// prefix hashes in constant time, so the up to 2016 candidates of a trigger cost no
// allocation and no rehashing, and colliding inputs are hard to craft.
constexpr std::uint64_t modulus = (std::uint64_t{1} << 61) - 1;
constexpr std::uint64_t base = 0x1F3D5B79A3C1E5ull % modulus;

std::uint64_t reduce(std::uint64_t x) {
    x = (x & modulus) + (x >> 61);
    return x >= modulus ? x - modulus : x;
}

std::uint64_t mulMod(std::uint64_t a, std::uint64_t b) {
    unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    std::uint64_t lo = static_cast<std::uint64_t>(p) & modulus;
    std::uint64_t hi = static_cast<std::uint64_t>(p >> 61);
    return reduce(lo + hi);
}

struct PrefixHashes {
    std::vector<std::uint64_t> prefix; // prefix[i]: hash of the first i bytes
    std::vector<std::uint64_t> power;  // power[i]: base^i

    void assign(std::string_view text) {
        prefix.resize(text.size() + 1);
        prefix[0] = 0;
        for (std::size_t i = 0; i < text.size(); ++i)
            prefix[i + 1] =
                reduce(mulMod(prefix[i], base) + static_cast<unsigned char>(text[i]) + 1);
        if (power.empty()) power.push_back(1);
        while (power.size() <= text.size())
            power.push_back(mulMod(power.back(), base));
    }
    std::uint64_t of(std::size_t begin, std::size_t end) const {
        return reduce(prefix[end] + modulus - mulMod(prefix[begin], power[end - begin]));
    }
};

std::uint64_t hashOf(std::string_view text) {
    std::uint64_t h = 0;
    for (char c : text)
        h = reduce(mulMod(h, base) + static_cast<unsigned char>(c) + 1);
    return h;
}

// The triggers' NFC forms, found by hash and length; open addressing over a power-of-two
// table.
class TriggerIndex {
public:
    explicit TriggerIndex(const std::vector<std::string>& keys) : keys_(keys) {
        std::size_t capacity = 16;
        while (capacity < keys.size() * 2)
            capacity *= 2;
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        for (std::uint32_t i = 0; i < keys.size(); ++i) {
            const std::string& key = keys[i];
            if (key.size() >= hasLength_.size()) hasLength_.resize(key.size() + 1, false);
            hasLength_[key.size()] = true;
            std::uint64_t h = hashOf(key);
            std::size_t at = slotFor(h);
            while (slots_[at].index != empty)
                at = (at + 1) & mask_;
            slots_[at] = Slot{h, i};
        }
    }

    bool hasLength(std::size_t length) const {
        return length < hasLength_.size() && hasLength_[length];
    }

    bool contains(std::uint64_t hash, std::string_view text) const {
        for (std::size_t at = slotFor(hash); slots_[at].index != empty; at = (at + 1) & mask_) {
            const Slot& s = slots_[at];
            if (s.hash != hash) continue;
            const std::string& key = keys_[s.index];
            if (key.size() == text.size() && std::memcmp(key.data(), text.data(), text.size()) == 0)
                return true;
        }
        return false;
    }

private:
    static constexpr std::uint32_t empty = 0xFFFFFFFFu;
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t index = empty;
    };
    std::size_t slotFor(std::uint64_t hash) const {
        return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> 17) & mask_;
    }

    const std::vector<std::string>& keys_;
    std::vector<Slot> slots_;
    std::vector<bool> hasLength_;
    std::size_t mask_ = 0;
};

std::string warning(std::string_view trigger, std::string_view other) {
    std::string t(trigger);
    std::string o(other);
    return localized("Trigger \"" + t + "\" is always pre-empted by \"" + o +
                         "\" and will never match",
                     "觸發詞「" + t + "」會被「" + o + "」搶先展開，永遠不會命中");
}

// For a trigger whose characters do not line up one to one with those of its NFC form:
// normalise every candidate on its own.
std::optional<std::string_view> slowSearch(std::string_view trigger,
                                           const std::vector<std::size_t>& bounds,
                                           const TriggerIndex& index) {
    std::size_t n = bounds.size() - 1;
    for (std::size_t k = 1; k < n; ++k)
        for (std::size_t j = 0; j < k; ++j) {
            std::string_view candidate = trigger.substr(bounds[j], bounds[k] - bounds[j]);
            std::string normal = toNFC(candidate);
            if (index.hasLength(normal.size()) && index.contains(hashOf(normal), normal))
                return candidate;
        }
    return std::nullopt;
}

} // namespace

std::vector<std::string> Config::shadowWarnings(const std::vector<std::string>& triggers) {
    std::vector<std::string> normal;
    normal.reserve(triggers.size());
    for (const std::string& t : triggers)
        normal.push_back(toNFC(t));
    TriggerIndex index(normal);

    std::vector<std::string> warnings;
    std::vector<std::size_t> bounds;         // of the NFC form
    std::vector<std::size_t> originalBounds; // of the trigger as written
    PrefixHashes hashes;
    for (std::size_t t = 0; t < triggers.size(); ++t) {
        const std::string& trigger = triggers[t];
        const std::string& form = normal[t];
        graphemeBoundaries(form, bounds);
        std::size_t n = bounds.size() - 1;
        if (n < 2) continue;
        const std::vector<std::size_t>* shown = &bounds;
        if (form != trigger) {
            graphemeBoundaries(trigger, originalBounds);
            if (originalBounds.size() != bounds.size()) {
                if (auto other = slowSearch(trigger, originalBounds, index))
                    warnings.push_back(warning(trigger, *other));
                continue;
            }
            shown = &originalBounds;
        }
        hashes.assign(form);
        bool found = false;
        // Earliest end first, then longest: the trigger the engine would fire first.
        for (std::size_t k = 1; k < n && !found; ++k)
            for (std::size_t j = 0; j < k; ++j) {
                std::size_t begin = bounds[j];
                std::size_t end = bounds[k];
                if (!index.hasLength(end - begin)) continue;
                if (!index.contains(hashes.of(begin, end),
                                    std::string_view(form).substr(begin, end - begin)))
                    continue;
                std::size_t shownBegin = (*shown)[j];
                std::size_t shownEnd = (*shown)[k];
                warnings.push_back(warning(
                    trigger, std::string_view(trigger).substr(shownBegin, shownEnd - shownBegin)));
                found = true;
                break;
            }
    }
    return warnings;
}

} // namespace ExpanderCore
