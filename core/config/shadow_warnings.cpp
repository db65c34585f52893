#include "core/config/shadow_warnings.h"

#include "core/text/grapheme.h"
#include "core/text/language.h"
#include "core/text/normalization.h"

#include <algorithm>
#include <cstring>

namespace Core {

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

// The triggers' NFC forms for exact look-up by hash (open addressing), with two cheap
// filters in front that turn most candidates away before any hashing.
class TriggerIndex {
public:
    explicit TriggerIndex(const std::vector<std::string>& keys) : keys_(keys) {
        std::size_t capacity = 16;
        while (capacity < keys.size() * 2)
            capacity *= 2;
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        // About 16 bits per entered item, capped where the tables stop fitting in cache.
        filterBits_ = bitsFor(keys.size() * 2, 18);
        tailBits_ = bitsFor(keys.size() * suffixReachLimit, 21);
        filter_.assign((std::size_t{1} << filterBits_) / 64, 0);
        tails_.assign((std::size_t{1} << tailBits_) / 64, 0);
        for (std::uint32_t i = 0; i < keys.size(); ++i) {
            const std::string& key = keys[i];
            if (key.size() >= hasLength_.size()) hasLength_.resize(key.size() + 1, false);
            hasLength_[key.size()] = true;
            std::uint64_t f = fingerprint(key);
            setBit(firstBit(f));
            setBit(secondBit(f));
            std::uint64_t tail = 0;
            for (std::size_t m = 1; m <= std::min(key.size(), suffixReachLimit); ++m) {
                tail = extendTail(tail, key[key.size() - m]);
                setTailBit(tailBit(m, tail));
            }
            std::uint64_t h = hashOf(key);
            std::size_t at = slotFor(h);
            while (slots_[at].index != empty)
                at = (at + 1) & mask_;
            slots_[at] = Slot{h, i};
        }
    }

    // How far back from `end` the text can still be the end of some key: the greatest m up to
    // suffixReachLimit such that the m bytes before `end` end some key (as far as the filter
    // can tell). A candidate ending at `end` longer than m bytes is then no key, unless m is
    // the limit itself.
    std::size_t suffixReach(std::string_view text, std::size_t end) const {
        std::uint64_t tail = 0;
        std::size_t m = 0;
        while (m < suffixReachLimit && m < end) {
            tail = extendTail(tail, text[end - m - 1]);
            if (!tailBitSet(tailBit(m + 1, tail))) break;
            ++m;
        }
        return m;
    }

    static constexpr std::size_t suffixReachLimit = 8;

    // A cheap first test on length and three bytes; most candidates stop here.
    bool mayContain(std::string_view text) const {
        if (text.size() >= hasLength_.size() || !hasLength_[text.size()]) return false;
        std::uint64_t f = fingerprint(text);
        return bitSet(firstBit(f)) && bitSet(secondBit(f));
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
    static int bitsFor(std::size_t items, int cap) {
        int bits = 10;
        while (bits < cap && (std::size_t{1} << bits) < items * 16)
            ++bits;
        return bits;
    }
    static std::uint64_t fingerprint(std::string_view text) {
        auto byte = [&](std::size_t i) {
            return static_cast<std::uint64_t>(static_cast<unsigned char>(text[i]));
        };
        std::uint64_t f = text.size() * 0x9E3779B97F4A7C15ull;
        if (!text.empty())
            f ^= (byte(0) | byte(text.size() > 1 ? 1 : 0) << 8 | byte(text.size() - 1) << 16) *
                 0xC2B2AE3D27D4EB4Full;
        return f;
    }
    std::size_t firstBit(std::uint64_t f) const {
        return static_cast<std::size_t>((f * 0x165667B19E3779F9ull) >> (64 - filterBits_));
    }
    std::size_t secondBit(std::uint64_t f) const {
        return static_cast<std::size_t>((f * 0xD6E8FEB86659FD93ull) >> (64 - filterBits_));
    }
    static std::uint64_t extendTail(std::uint64_t tail, char c) {
        return (tail + static_cast<unsigned char>(c) + 1) * 0x9E3779B97F4A7C15ull;
    }
    std::size_t tailBit(std::size_t m, std::uint64_t tail) const {
        return static_cast<std::size_t>(
            ((tail ^ (m * 0xC2B2AE3D27D4EB4Full)) * 0x165667B19E3779F9ull) >> (64 - tailBits_));
    }
    bool tailBitSet(std::size_t bit) const { return (tails_[bit / 64] >> (bit % 64)) & 1; }
    void setTailBit(std::size_t bit) { tails_[bit / 64] |= std::uint64_t{1} << (bit % 64); }

    bool bitSet(std::size_t bit) const { return (filter_[bit / 64] >> (bit % 64)) & 1; }
    void setBit(std::size_t bit) { filter_[bit / 64] |= std::uint64_t{1} << (bit % 64); }

    std::size_t slotFor(std::uint64_t hash) const {
        return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> 17) & mask_;
    }

    const std::vector<std::string>& keys_;
    std::vector<Slot> slots_;
    std::vector<bool> hasLength_;
    std::vector<std::uint64_t> filter_; // two bits per key: length and three of its bytes
    std::vector<std::uint64_t> tails_;  // one bit per key ending of up to 8 bytes
    int filterBits_ = 10;
    int tailBits_ = 10;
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
            if (index.mayContain(normal) && index.contains(hashOf(normal), normal))
                return candidate;
        }
    return std::nullopt;
}

} // namespace

std::vector<std::string> ShadowWarnings::find(const std::vector<std::string>& triggers) {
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
        for (std::size_t k = 1; k < n && !found; ++k) {
            std::size_t end = bounds[k];
            std::size_t reach = index.suffixReach(form, end);
            if (reach == 0) continue;
            std::size_t first = 0;
            if (reach < TriggerIndex::suffixReachLimit)
                first = static_cast<std::size_t>(
                    std::lower_bound(bounds.begin(), bounds.begin() + k, end - reach) -
                    bounds.begin());
            for (std::size_t j = first; j < k; ++j) {
                std::size_t begin = bounds[j];
                std::string_view candidate = std::string_view(form).substr(begin, end - begin);
                if (!index.mayContain(candidate)) continue;
                if (!index.contains(hashes.of(begin, end), candidate)) continue;
                std::size_t shownBegin = (*shown)[j];
                std::size_t shownEnd = (*shown)[k];
                warnings.push_back(warning(
                    trigger, std::string_view(trigger).substr(shownBegin, shownEnd - shownBegin)));
                found = true;
                break;
            }
        }
    }
    return warnings;
}

} // namespace Core
