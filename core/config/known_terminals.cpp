/*
 * Pairs terminal identifiers with the paste shortcut each one takes, in a table fixed at compile
 * time, and searches it from front to back. matchesAppPattern decides each comparison, so
 * identifiers here follow the same matching rules as its other patterns. Results point into the
 * static table: they stay valid for the whole run, and the caller owns nothing.
 */
#include "core/config/known_terminals.h"

#include "core/config/app_pattern.h"

#include <array>

namespace Core {

namespace {

// Short names for the two shortcuts the rows use; a terminal pasted into with plain Ctrl+V would
// need no special shortcut.
constexpr auto ctrlShiftV = PasteShortcut::ctrlShiftV;
constexpr auto shiftInsert = PasteShortcut::shiftInsert;

// xterm and urxvt bind no key to the clipboard; Shift+Insert pastes the primary selection.
constexpr std::array kTerminals{
    KnownTerminal{"XTerm", shiftInsert,
                  "xterm 379 on Debian 12 under Xvfb: WM_CLASS xterm/XTerm, no AT-SPI, Ctrl+V "
                  "typed ^V, Shift+Insert pasted PRIMARY"},
    KnownTerminal{"UXTerm", shiftInsert, "xterm's UTF-8 wrapper: WM_CLASS class UXTerm"},
    KnownTerminal{"URxvt", shiftInsert,
                  "rxvt-unicode: WM_CLASS urxvt/URxvt, Shift+Insert pastes PRIMARY"},
    KnownTerminal{"St", ctrlShiftV, "st 0.8: WM_CLASS st/St, config.def.h binds Ctrl+Shift+V"},
    KnownTerminal{"Alacritty", ctrlShiftV, "Alacritty: WM_CLASS and Wayland app id Alacritty"},
    KnownTerminal{"kitty", ctrlShiftV, "kitty: WM_CLASS and Wayland app id kitty"},
    KnownTerminal{"foot", ctrlShiftV, "foot (Wayland only): app id foot"},
    KnownTerminal{"footclient", ctrlShiftV, "foot's client: app id footclient"},
    KnownTerminal{"org.wezfurlong.wezterm", ctrlShiftV,
                  "WezTerm: WM_CLASS and Wayland app id org.wezfurlong.wezterm"},
    // VTE and Konsole report the AT-SPI role "terminal" too; these count when the
    // accessibility bus is off.
    KnownTerminal{"Xfce4-terminal", ctrlShiftV,
                  "xfce4-terminal 1.0.4 (VTE) on Debian 12 under Xvfb: WM_CLASS "
                  "xfce4-terminal/Xfce4-terminal, AT-SPI role terminal"},
    KnownTerminal{"org.gnome.Terminal", ctrlShiftV, "GNOME Terminal (VTE): GTK application id"},
    KnownTerminal{"Gnome-terminal", ctrlShiftV, "GNOME Terminal (VTE): WM_CLASS class"},
    KnownTerminal{"com.gexperts.Tilix", ctrlShiftV, "Tilix (VTE): GTK application id"},
    KnownTerminal{"Terminator", ctrlShiftV, "Terminator (VTE): WM_CLASS class"},
    KnownTerminal{"Mate-terminal", ctrlShiftV, "MATE Terminal (VTE): WM_CLASS class"},
    KnownTerminal{"Lxterminal", ctrlShiftV, "LXTerminal (VTE): WM_CLASS class"},
    KnownTerminal{"Guake", ctrlShiftV, "Guake (VTE): WM_CLASS class"},
    KnownTerminal{"Tilda", ctrlShiftV, "Tilda (VTE): WM_CLASS class"},
    KnownTerminal{"Sakura", ctrlShiftV, "Sakura (VTE): WM_CLASS class"},
    KnownTerminal{"org.kde.konsole", ctrlShiftV, "Konsole: Wayland app id"},
    KnownTerminal{"konsole", ctrlShiftV, "Konsole: WM_CLASS konsole/konsole"},
    KnownTerminal{"qterminal", ctrlShiftV, "QTerminal (LXQt): WM_CLASS class"},
};

} // namespace

// The array's size is deduced from its rows, so an added row appears in this span with no count to
// update.
std::span<const KnownTerminal> knownTerminals() {
    return kTerminals;
}

// The row's identifier goes first, as the pattern, and the caller's second, as the text to test;
// the two are not interchangeable. The caller's bounds vector is handed on unchanged to each
// comparison.
const KnownTerminal* findKnownTerminal(std::string_view identifier,
                                       std::vector<std::size_t>& identifierBounds) {
    // The first matching row wins, so order matters if two patterns could ever match the same
    // identifier.
    for (const KnownTerminal& t : kTerminals)
        if (matchesAppPattern(t.identifier, identifier, identifierBounds)) return &t;
    return nullptr;
}

} // namespace Core
