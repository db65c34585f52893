#pragma once

#include "core/engine/injection_mode.h"
#include "core/engine/paste_shortcut.h"

#include <cstdint>
#include <optional>

namespace Core {

// Everything the event path needs to know about the frontmost application.
struct AppPolicy {
    bool expansionEnabled; // false when blacklisted; Settings::enabled is checked separately
    InjectionMode mode;    // used when the snippet names no mode
    std::int64_t prePasteDelayMs;
    std::int64_t restoreDelayMs;
    // The override's, else that of a known terminal; absent: the focused element decides.
    std::optional<PasteShortcut> pasteShortcut = std::nullopt;
    bool terminal = false; // a known terminal, by its identifier

    // A terminal's text area (AT-SPI role "terminal") takes Ctrl+Shift+V; Ctrl+V there
    // inserts the next key literally.
    PasteShortcut pasteShortcutFor(bool terminalFocused) const {
        if (pasteShortcut) return *pasteShortcut;
        return terminalFocused ? PasteShortcut::ctrlShiftV : PasteShortcut::ctrlV;
    }

    bool operator==(const AppPolicy&) const = default;
};

} // namespace Core
