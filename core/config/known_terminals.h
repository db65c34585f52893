#pragma once
// Terminals by application identifier, for those that tell the accessibility bus nothing
// (xterm, urxvt, st, Alacritty, kitty, foot, WezTerm) and for the others when the bus is
// off. In a terminal Ctrl+V inserts the next key literally; each pastes its own way.

#include "core/engine/paste_shortcut.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace Core {

struct KnownTerminal {
    std::string_view identifier; // GTK application id or WM_CLASS class (Wayland: app id)
    PasteShortcut paste;
    std::string_view seen; // where the identifier and the shortcut were seen
};

std::span<const KnownTerminal> knownTerminals();

// `identifier` is an appIdentifierKey; `identifierBounds` as for matchesAppPattern. Null
// when no known terminal has that identifier.
const KnownTerminal* findKnownTerminal(std::string_view identifier,
                                       std::vector<std::size_t>& identifierBounds);

} // namespace Core
