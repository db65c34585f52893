#include "core/config/config.h"

#include "core/text/case_mapping.h"
#include "core/text/grapheme.h"
#include "core/text/normalization.h"

namespace Core {

namespace {

// `identifier` is already lower-cased and in NFC.
bool matches(std::string_view entry, std::string_view identifier,
             std::vector<std::size_t>& identifierBounds) {
    std::string pattern = lowercased(entry);
    if (pattern.empty() || pattern.back() != '*') return toNFC(pattern) == identifier;
    pattern.pop_back();
    std::string prefix = toNFC(pattern);
    if (prefix.size() > identifier.size() || identifier.compare(0, prefix.size(), prefix) != 0)
        return false;
    // The prefix must end between two characters of the identifier, not inside one
    // (a base letter is no prefix of the same letter with an accent).
    if (identifierBounds.empty()) graphemeBoundaries(identifier, identifierBounds);
    for (std::size_t b : identifierBounds)
        if (b == prefix.size()) return true;
    return false;
}

} // namespace

AppPolicy Config::policy(std::optional<std::string_view> bundleID) const {
    AppPolicy result{true, settings.defaultMode, settings.prePasteDelayMs, settings.restoreDelayMs};
    if (!bundleID) return result;

    std::string identifier = toNFC(lowercased(*bundleID));
    std::vector<std::size_t> bounds; // computed on first need
    for (const AppOverride& o : overrides) {
        if (!matches(o.bundleID, identifier, bounds)) continue;
        if (o.mode) result.mode = *o.mode;
        if (o.prePasteDelayMs) result.prePasteDelayMs = *o.prePasteDelayMs;
        if (o.restoreDelayMs) result.restoreDelayMs = *o.restoreDelayMs;
        break;
    }
    for (const std::string& entry : blacklist)
        if (matches(entry, identifier, bounds)) {
            result.expansionEnabled = false;
            break;
        }
    return result;
}

} // namespace Core
