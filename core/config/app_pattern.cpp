#include "core/config/app_pattern.h"

#include "core/text/case_mapping.h"
#include "core/text/grapheme.h"
#include "core/text/normalization.h"

namespace Core {

bool matchesAppPattern(std::string_view entry, std::string_view identifier,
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

std::string appIdentifierKey(std::string_view identifier) {
    return toNFC(lowercased(identifier));
}

} // namespace Core
