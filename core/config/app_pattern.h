#pragma once
// Application identifier patterns of the blacklist and the overrides: an identifier, or a
// prefix ending in `*`, compared without regard to case or normalisation form.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Core {

// The form an identifier is compared in: lower-cased, NFC.
std::string appIdentifierKey(std::string_view identifier);

// `identifier` is an appIdentifierKey. `identifierBounds` caches its character boundaries
// across calls for one identifier (pass the same vector, initially empty).
bool matchesAppPattern(std::string_view entry, std::string_view identifier,
                       std::vector<std::size_t>& identifierBounds);

} // namespace Core
