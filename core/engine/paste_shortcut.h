#pragma once

#include <optional>
#include <string_view>

namespace Core {

// The key combination that makes the focused application paste. The raw values are the
// words of the configuration file. `shiftInsert` pastes the primary selection, as xterm and
// urxvt do; the others paste the clipboard.
enum class PasteShortcut { ctrlV, ctrlShiftV, shiftInsert };

// Exactly "ctrl+v", "ctrl+shift+v" or "shift+insert"; anything else is no shortcut.
std::optional<PasteShortcut> pasteShortcutFromRaw(std::string_view raw) noexcept;
std::string_view rawValue(PasteShortcut shortcut) noexcept;

} // namespace Core
