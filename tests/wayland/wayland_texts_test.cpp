/*
 * Compares the sentences a user reads about a Wayland compositor with the exact expected wording,
 * mostly in English and twice in Traditional Chinese. Small builders make offers shaped like whole
 * desktops; the tests copy one, change a flag or two and look the resulting text up in a table of
 * cases. The current language is state shared by the whole process, and the English tables rely on
 * it, so a test that switches it holds a guard that puts English back.
 */
#include "core/text/language.h"
#include "platform/wayland/wayland_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace Platform {
namespace {

using InputMethod = CompositorOffer::InputMethod;

// Puts English back when the scope ends, also when a fatal assertion leaves the test early. It
// sets English rather than the language that was current before.
struct LanguageReset {
    ~LanguageReset() { Core::Language::setCurrent(Core::Language::english); }
};

// The full offer the other cases are cut down from. The ext flags are not touched here, so a test
// about ext protocols sets them itself.
CompositorOffer swayLike() {
    CompositorOffer offer;
    offer.inputMethod = InputMethod::free;
    offer.virtualKeyboard = offer.wlrDataControl = offer.wlrForeignToplevel = true;
    offer.textInput = offer.seat = true;
    return offer;
}

// GNOME: text-input only; KDE: data-control but no input method or virtual keyboard.
CompositorOffer gnomeLike() {
    // inputMethod keeps its default, which the tables below expect to read as "no input method
    // offered".
    CompositorOffer offer;
    offer.textInput = offer.seat = true;
    return offer;
}

// Built on gnomeLike, so a change there reaches the KDE cases too.
CompositorOffer kdeLike() {
    CompositorOffer offer = gnomeLike();
    offer.wlrDataControl = true;
    return offer;
}

TEST(WaylandTexts, LackingSaysWhatKeepsTheBackendFromOpening) {
    // Each variant is the full offer with one thing changed, so its row shows that the sentence
    // names that thing alone.
    CompositorOffer taken = swayLike();
    taken.inputMethod = InputMethod::taken;
    CompositorOffer noKeyboard = swayLike();
    noKeyboard.virtualKeyboard = false;
    CompositorOffer noSeat = swayLike();
    noSeat.seat = false;
    // A std::string and not a literal, because the rows join it with + and two literals cannot be
    // added.
    const std::string onlyX = "only X11 windows (through XWayland)";
    struct Case {
        const char* name;
        // Empty means no compositor at all, which has a sentence of its own instead of a list of
        // missing protocols.
        std::optional<CompositorOffer> offer;
        std::string lacking;
    };
    // The gnome and kde rows expect the same sentence although kdeLike adds wlrDataControl: the
    // clipboard does not count in this check. The full offer still gets a sentence, not an empty
    // string.
    const Case cases[] = {
        {"no compositor", std::nullopt,
         "Wayland sessions are not supported yet: native Wayland windows are not reached, " +
             onlyX},
        {"gnome", gnomeLike(),
         "This Wayland compositor offers no input method (input-method-v2), virtual keyboard "
         "(virtual-keyboard-v1) (GNOME and KDE: not yet): native Wayland windows cannot be "
         "reached, " +
             onlyX},
        {"kde", kdeLike(),
         "This Wayland compositor offers no input method (input-method-v2), virtual keyboard "
         "(virtual-keyboard-v1) (GNOME and KDE: not yet): native Wayland windows cannot be "
         "reached, " +
             onlyX},
        {"no virtual keyboard", noKeyboard,
         "This Wayland compositor offers no virtual keyboard (virtual-keyboard-v1) (GNOME and "
         "KDE: not yet): native Wayland windows cannot be reached, " +
             onlyX},
        {"no seat", noSeat,
         "This Wayland compositor offers no seat (wl_seat) (GNOME and KDE: not yet): native "
         "Wayland windows cannot be reached, " +
             onlyX},
        {"taken", taken,
         "Another input method (IBus, Fcitx5…) holds this Wayland seat and Vantrel does not "
         "take it from it: native Wayland windows are not reached, " +
             onlyX},
        {"sway", swayLike(),
         "This Wayland compositor offers what Vantrel needs, but native Wayland windows are not "
         "reached yet, " +
             onlyX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(waylandLacking(c.offer), c.lacking) << c.name;
}

// Listening and typing are there; the clipboard and the app id are the desktop's too.
TEST(WaylandTexts, LackingServicesNamesEachMissingOne) {
    // Both services are offered, but through the ext protocols alone; the row expects them to be
    // named as missing all the same.
    CompositorOffer extOnly = swayLike();
    extOnly.wlrDataControl = extOnly.wlrForeignToplevel = false;
    extOnly.extDataControl = extOnly.extToplevelList = true;
    CompositorOffer noToplevels = swayLike();
    noToplevels.wlrForeignToplevel = false;
    const std::string tail = ", which Vantrel needs besides listening and typing: native Wayland "
                             "windows are not reached, only X11 windows (through XWayland)";
    struct Case {
        const char* name;
        CompositorOffer offer;
        std::string lacking;
    };
    // An empty string means nothing is missing. Two missing services are joined by a comma, and
    // the same tail follows one or two.
    const Case cases[] = {
        {"sway", swayLike(), ""},
        {"ext only", extOnly,
         "This Wayland compositor lacks clipboard access (wlr data-control), the active "
         "window's app id (wlr foreign-toplevel)" +
             tail},
        {"no toplevels", noToplevels,
         "This Wayland compositor lacks the active window's app id (wlr foreign-toplevel)" + tail},
    };
    for (const Case& c : cases)
        EXPECT_EQ(waylandLackingServices(c.offer), c.lacking) << c.name;
    // The switch comes after the English rows, which would fail under it.
    LanguageReset reset;
    Core::Language::setCurrent(Core::Language::traditionalChinese);
    EXPECT_EQ(waylandLackingServices(noToplevels),
              "此 Wayland 合成器缺少使用中視窗的 app id（wlr foreign-toplevel），Vantrel "
              "除了偵測與輸入之外也需要它們：無法觸及原生 Wayland 視窗，只能觸及（經由 XWayland "
              "的）X11 視窗");
}

// The list separator is translated as well: the two missing protocols are joined by 、 where the
// English sentence has a comma.
TEST(WaylandTexts, LackingInChinese) {
    LanguageReset reset;
    Core::Language::setCurrent(Core::Language::traditionalChinese);
    EXPECT_EQ(waylandLacking(kdeLike()),
              "此 Wayland 合成器未提供輸入法（input-method-v2）、虛擬鍵盤（virtual-keyboard-v1）"
              "（GNOME 與 KDE 亦然）：無法觸及原生 Wayland 視窗，只能觸及（經由 XWayland 的）X11 "
              "視窗");
}

// `check` lists each item; a missing one says what the user loses.
TEST(WaylandTexts, CheckListsEachOffer) {
    // The clipboard is offered both ways and its row expects the wlr line; the app id is offered
    // by ext alone and must be marked as missing.
    CompositorOffer ext = swayLike();
    ext.extDataControl = true;
    ext.wlrForeignToplevel = false;
    ext.extToplevelList = true;
    struct Case {
        const char* name;
        CompositorOffer offer;
        // Lines that must appear whole. Others may stand beside them, so a row lists just those it
        // is about.
        std::vector<std::string> lines;
        bool saysNotYet;
    };
    const Case cases[] = {
        {"sway",
         swayLike(),
         {"  ✓ input method (input-method-v2): free", "  ✓ virtual keyboard (virtual-keyboard-v1)",
          "  ✓ clipboard access (wlr data-control)",
          "  ✓ the active window's app id (wlr foreign-toplevel)",
          "  ✓ text fields that take text (text-input-v3)"},
         false},
        {"ext protocols are not used yet",
         ext,
         {"  ✓ clipboard access (wlr data-control)",
          "  ✗ the active window's app id: only ext-foreign-toplevel-list, which Vantrel does "
          "not use yet: per-application rules cannot apply"},
         false},
        {"gnome",
         gnomeLike(),
         {"  ✗ input method (input-method-v2)", "  ✗ virtual keyboard (virtual-keyboard-v1)",
          "  ✗ clipboard access (data-control): pasted snippets cannot work",
          "  ✗ the active window's app id (foreign-toplevel): per-application rules cannot apply",
          "  ✓ text fields that take text (text-input-v3)"},
         true},
    };
    const std::string notYet = "Vantrel cannot reach native Wayland windows: not yet.";
    for (const Case& c : cases) {
        // The added newline lets the last line of the guidance match too, since the search below
        // wants a newline on both sides.
        const std::string guidance = waylandTexts(c.offer).permissionsGuidance + "\n";
        // With the newlines, a line matches in full or not at all: "virtual keyboard
        // (virtual-keyboard-v1)" with anything after it would not pass.
        for (const std::string& line : c.lines)
            EXPECT_NE(guidance.find("\n" + line + "\n"), std::string::npos)
                << c.name << ": " << line << "\n"
                << guidance;
        // Compared as two booleans, so the verdict fails the test both when it is absent and when
        // it is there without cause.
        EXPECT_EQ(guidance.find(notYet) != std::string::npos, c.saysNotYet) << c.name;
    }
    EXPECT_EQ(waylandTexts(std::nullopt).permissionsGuidance.find("compositor offers"),
              std::string::npos);
}

} // namespace
} // namespace Platform
