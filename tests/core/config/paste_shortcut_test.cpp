// Which shortcut pastes in the frontmost application: the user's override, else a known
// terminal's, else the focused element's kind.
#include "core/config/app_pattern.h"
#include "core/config/config.h"
#include "core/config/known_terminals.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Core {
namespace {

constexpr auto ctrlV = PasteShortcut::ctrlV;
constexpr auto ctrlShiftV = PasteShortcut::ctrlShiftV;
constexpr auto shiftInsert = PasteShortcut::shiftInsert;

Config withOverrides(std::vector<AppOverride> overrides) {
    Config c;
    c.overrides = std::move(overrides);
    return c;
}

// With nullopt the override still matches its application but chooses no shortcut. The table below
// needs that to tell an override that stays silent from no override at all.
AppOverride pastesWith(std::string bundleID, std::optional<PasteShortcut> shortcut) {
    AppOverride o;
    o.bundleID = std::move(bundleID);
    o.pasteShortcut = shortcut;
    return o;
}

TEST(PasteShortcut, RawValuesRoundTrip) {
    for (PasteShortcut s : {ctrlV, ctrlShiftV, shiftInsert})
        EXPECT_EQ(pasteShortcutFromRaw(rawValue(s)), s) << rawValue(s);
    // Parsing is exact: a capital letter, a trailing space or an abbreviation gives nullopt
    // instead of the nearest shortcut.
    for (std::string_view bad : {"", "Ctrl+V", "ctrl+v ", "ctrl+shift+V", "shift+ins", "cmd+v"})
        EXPECT_EQ(pasteShortcutFromRaw(bad), std::nullopt) << bad;
}

// The two inputs arrive separately: the identifier goes into policy(), which looks at overrides
// and known terminals, and the role of the focused element goes into pasteShortcutFor().
TEST(PasteShortcut, ChosenForTheFrontmostApplication) {
    struct Case {
        const char* name;
        std::vector<AppOverride> overrides;
        std::optional<std::string_view> identifier;
        bool terminalFocused; // the focused element says it is a terminal (AT-SPI)
        PasteShortcut expected;
        // Independent of the shortcut: it stays false when just the role says terminal, and stays
        // true when an override changes what a known terminal pastes with.
        bool terminal; // known by its identifier
    };
    // For XTerm the built-in table gives shiftInsert. An override with ctrlShiftV replaces that,
    // and one without a shortcut leaves it. In the last case "X*" matches first and names no
    // shortcut, so the later XTerm entry with ctrlV is not consulted and shiftInsert stands.
    const Case cases[] = {
        {"a text editor", {}, "org.gnome.TextEditor", false, ctrlV, false},
        {"no identifier", {}, std::nullopt, false, ctrlV, false},
        {"xterm by its class", {}, "XTerm", false, shiftInsert, true},
        {"class compared without case", {}, "xterm", false, shiftInsert, true},
        {"urxvt", {}, "URxvt", false, shiftInsert, true},
        {"kitty", {}, "kitty", false, ctrlShiftV, true},
        {"Alacritty", {}, "Alacritty", false, ctrlShiftV, true},
        {"WezTerm", {}, "org.wezfurlong.wezterm", false, ctrlShiftV, true},
        {"xfce4-terminal with the bus off", {}, "Xfce4-terminal", false, ctrlShiftV, true},
        {"a terminal by its role only", {}, "org.example.NewTerminal", true, ctrlShiftV, false},
        {"a role without identifier", {}, std::nullopt, true, ctrlShiftV, false},
        {"no prefix match of a known name", {}, "XTermish", false, ctrlV, false},
        {"override for an unknown application",
         {pastesWith("Emacs", shiftInsert)},
         "Emacs",
         false,
         shiftInsert,
         false},
        {"override beats the table",
         {pastesWith("XTerm", ctrlShiftV)},
         "XTerm",
         false,
         ctrlShiftV,
         true},
        {"override beats the role",
         {pastesWith("org.example.*", ctrlV)},
         "org.example.Term",
         true,
         ctrlV,
         false},
        {"override without a shortcut leaves the table",
         {pastesWith("XTerm", std::nullopt)},
         "XTerm",
         false,
         shiftInsert,
         true},
        {"the first matching override alone counts",
         {pastesWith("X*", std::nullopt), pastesWith("XTerm", ctrlV)},
         "XTerm",
         false,
         shiftInsert,
         true},
    };
    for (const Case& c : cases) {
        // The temporary Config is destroyed at the end of this statement, so the policy is used
        // below after the Config it came from is gone.
        const AppPolicy policy = withOverrides(c.overrides).policy(c.identifier);
        EXPECT_EQ(policy.pasteShortcutFor(c.terminalFocused), c.expected) << c.name;
        EXPECT_EQ(policy.terminal, c.terminal) << c.name;
    }
}

TEST(KnownTerminals, EachEntryIsFoundAndSaysWhereItWasSeen) {
    // Holds the keys the lookup itself works with, so two spellings that give the same key count
    // as one entry listed twice.
    std::set<std::string> keys;
    for (const KnownTerminal& t : knownTerminals()) {
        EXPECT_FALSE(t.seen.empty()) << t.identifier;
        // An exact identifier: a star would make it a prefix pattern.
        EXPECT_EQ(t.identifier.find('*'), std::string_view::npos) << t.identifier;
        EXPECT_TRUE(keys.insert(appIdentifierKey(t.identifier)).second)
            << "listed twice: " << t.identifier;
        std::vector<std::size_t> bounds;
        const KnownTerminal* found = findKnownTerminal(appIdentifierKey(t.identifier), bounds);
        // Fatal, because the result is dereferenced next.
        ASSERT_NE(found, nullptr) << t.identifier;
        // Duplicates are ruled out above, so a different shortcut here would mean that the lookup
        // stopped at another entry.
        EXPECT_EQ(found->paste, t.paste) << t.identifier;
        // Ctrl+V is what a terminal does not paste with.
        EXPECT_NE(t.paste, ctrlV) << t.identifier;
    }
}

} // namespace
} // namespace Core
