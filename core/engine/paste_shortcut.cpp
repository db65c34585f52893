/*
 * Converts paste shortcuts to and from their configuration words through one table, so both
 * directions agree on the spelling.
 */
#include "core/engine/paste_shortcut.h"

#include <array>
#include <utility>

namespace Core {

namespace {

constexpr std::array<std::pair<PasteShortcut, std::string_view>, 3> kRaw{{
    {PasteShortcut::ctrlV, "ctrl+v"},
    {PasteShortcut::ctrlShiftV, "ctrl+shift+v"},
    {PasteShortcut::shiftInsert, "shift+insert"},
}};

} // namespace

std::optional<PasteShortcut> pasteShortcutFromRaw(std::string_view raw) noexcept {
    for (const auto& [shortcut, word] : kRaw)
        if (word == raw) return shortcut;
    return std::nullopt;
}

std::string_view rawValue(PasteShortcut shortcut) noexcept {
    for (const auto& [s, word] : kRaw)
        if (s == shortcut) return word;
    // Reached only by a value outside the table, such as a cast integer; every enumerator returns
    // above.
    return "ctrl+v";
}

} // namespace Core
