/*
 * Checks how key codes and modifier flags turn into characters under various keyboard layouts,
 * which key code serves for pasting, and how a translator keeps up with the selected input source.
 * The tests choose a source on the simulated desktop and drain the simulated main loop before
 * questioning the translator. An announced switch reaches a live translator through that loop,
 * while an unannounced one shows up only after refreshInputSource.
 */
#include "bridge/key_translator.h"

#include "platform/sim/sim_keyboard_layout.h"

#include "tests/platform/desktop_fixture.h"

using namespace Bridge;
using namespace Platform;

namespace {
struct KeyTranslatorTest : DesktopFixture {
    // Selecting a source only queues its notification. Draining the loop here means a translator
    // that already exists has taken in the new source by the time this returns.
    void select(const std::string& source) {
        desktop.selectInputSource(source);
        sim.loop.runUntilIdle();
    }
};
} // namespace

TEST_F(KeyTranslatorTest, UsLayoutCharacters) {
    KeyTranslator translator(desktop);
    struct Case {
        const char* name;
        std::uint16_t keyCode;
        EventFlags flags;
        std::optional<std::string> expected;
    };
    // Keys that edit or navigate, such as Return, Tab and the arrows, give nullopt instead of a
    // control character, while space counts as text. Option+E is a dead key in the US layout, yet
    // its accent is returned at once without waiting for a following letter.
    const Case cases[] = {
        {"a", KeyCode::a, EventFlag::none, "a"},
        {"shift a", KeyCode::a, EventFlag::shift, "A"},
        {"caps a", KeyCode::a, EventFlag::alphaShift, "A"},
        {"option e gives the accent alone", KeyCode::e, EventFlag::option, "\u00B4"},
        {"space", KeyCode::space, EventFlag::none, " "},
        {"return", KeyCode::returnKey, EventFlag::none, std::nullopt},
        {"tab", KeyCode::tab, EventFlag::none, std::nullopt},
        {"escape", KeyCode::escape, EventFlag::none, std::nullopt},
        {"arrow", KeyCode::leftArrow, EventFlag::none, std::nullopt},
        {"f1", KeyCode::f1, EventFlag::none, std::nullopt},
        {"backspace", KeyCode::backspace, EventFlag::none, std::nullopt},
        {"no such key", 300, EventFlag::none, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(translator.character(c.keyCode, c.flags), c.expected) << c.name;
}

TEST_F(KeyTranslatorTest, CommandIsNotPassedOn) {
    // A layout whose Command level differs, as Dvorak layouts that keep QWERTY shortcuts do:
    // the character typed is the one without Command.
    auto layout = std::make_shared<SimKeyboardLayout>();
    // The plain and Shift levels give "j" and "J", the two Command levels "c" and "C". A
    // translator that handed Command to the layout would therefore return "c" where "j" is
    // expected.
    layout->setKey(KeyCode::c, u'j', u'J', true);
    layout->set(KeyCode::c, ModifierState::command, u"c");
    layout->set(KeyCode::c, ModifierState::command | ModifierState::shift, u"C");
    desktop.addInputSource({"DvorakQwertyCommand", InputSourceType::keyboardLayout, layout});
    select("DvorakQwertyCommand");
    KeyTranslator translator(desktop);
    struct Case {
        EventFlags flags;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {EventFlag::command, "j"},
        {EventFlag::command | EventFlag::shift, "J"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(translator.character(KeyCode::c, c.flags), c.expected) << c.flags;
}

TEST_F(KeyTranslatorTest, OddLayoutOutputs) {
    auto layout = std::make_shared<SimKeyboardLayout>();
    layout->set(1, 0, u"ab");
    layout->set(2, 0, u"e\u0301");
    layout->set(3, 0, u"😀");
    // Half a surrogate pair is no code point and has no valid UTF-8 form, so the result must be
    // nullopt and not a broken string.
    layout->set(4, 0, std::u16string(1, char16_t(0xD83D)));
    layout->set(5, 0, u"\x7F");
    // U+F8FF is refused and U+F900, the very next value, is accepted, so this key and the
    // following one pin the upper edge of the refused range.
    layout->set(6, 0, u"\xF8FF");
    layout->set(7, 0, u"\xF900");
    desktop.addInputSource({"Odd", InputSourceType::keyboardLayout, layout});
    select("Odd");
    KeyTranslator translator(desktop);
    struct Case {
        std::uint16_t keyCode;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {1, std::nullopt}, // two characters
        {2, "e\xCC\x81"},  // two units, one character
        {3, "😀"},          // a surrogate pair
        {4, std::nullopt}, // a lone surrogate
        {5, std::nullopt}, // DEL
        {6, std::nullopt}, // private use next to the function keys
        {7, "\uF900"},     // past that range
    };
    for (const auto& c : cases)
        EXPECT_EQ(translator.character(c.keyCode, 0), c.expected) << c.keyCode;
}

// UpperV has its letter only on the Command level and only as a capital, so finding key 5 shows
// that the search looks at that level and ignores case. A null layout falls back to KeyCode::v.
TEST_F(KeyTranslatorTest, PasteKeyFollowsTheLayout) {
    auto upperV = std::make_shared<SimKeyboardLayout>();
    upperV->set(5, ModifierState::command, u"V");
    desktop.addInputSource({"UpperV", InputSourceType::keyboardLayout, upperV});
    desktop.addInputSource({"NoLayout", InputSourceType::keyboardLayout, nullptr});
    // Built once, before the selections below, so each answer depends on the translator following
    // the switch and not on what it read at construction.
    KeyTranslator translator(desktop);
    struct Case {
        const char* source;
        std::uint16_t expected;
    };
    const Case cases[] = {
        {"US", KeyCode::v}, {"Dvorak", 47},           {"Russian", KeyCode::v},
        {"UpperV", 5},      {"NoLayout", KeyCode::v},
    };
    for (const auto& c : cases) {
        select(c.source);
        EXPECT_EQ(translator.pasteKeyCode(), c.expected) << c.source;
    }
}

TEST_F(KeyTranslatorTest, WithoutALayoutNothingTranslates) {
    desktop.addInputSource({"NoLayout", InputSourceType::keyboardLayout, nullptr});
    select("NoLayout");
    KeyTranslator translator(desktop);
    // The same key gives "a" under the US layout. With a null layout there is nothing to ask, and
    // the answer is nullopt, not a guess.
    EXPECT_EQ(translator.character(KeyCode::a, 0), std::nullopt);
}

TEST_F(KeyTranslatorTest, FollowsInputSourceChanges) {
    KeyTranslator translator(desktop);
    std::vector<bool> imeSeenInCallback;
    // Reading the state inside the callback shows that it is already updated when the callback
    // runs, so a listener may query the translator straight away.
    translator.onInputSourceChanged = [&] {
        imeSeenInCallback.push_back(translator.isIMEActive());
    };
    EXPECT_FALSE(translator.isIMEActive());
    select("Pinyin");
    EXPECT_TRUE(translator.isIMEActive());
    select("Dvorak");
    EXPECT_FALSE(translator.isIMEActive());
    EXPECT_EQ(translator.character(47, 0), "v");
    // One entry per switch: true for Pinyin, false for Dvorak. Construction itself reports
    // nothing.
    EXPECT_EQ(imeSeenInCallback, (std::vector<bool>{true, false}));
}

TEST_F(KeyTranslatorTest, RefreshingSeesAnUnannouncedSwitchBeforeItsNotification) {
    KeyTranslator translator(desktop);
    std::vector<bool> imeSeenInCallback;
    translator.onInputSourceChanged = [&] {
        imeSeenInCallback.push_back(translator.isIMEActive());
    };
    desktop.selectInputSourceUnannounced("Pinyin");
    sim.loop.runUntilIdle();
    // Draining the loop changes nothing, because no notification was queued for this switch.
    EXPECT_FALSE(translator.isIMEActive());
    translator.refreshInputSource();
    EXPECT_TRUE(translator.isIMEActive());
    sim.loop.runUntilIdle();
    // With the loop drained, the callback has run exactly once, and it saw the input method as
    // active.
    EXPECT_EQ(imeSeenInCallback, (std::vector<bool>{true}));
}

TEST_F(KeyTranslatorTest, StartsFromTheSourceSelectedNow) {
    // The notification is delivered before the translator exists, so the constructor has to read
    // the current source by itself.
    select("Pinyin");
    KeyTranslator translator(desktop);
    EXPECT_TRUE(translator.isIMEActive());
}

TEST_F(KeyTranslatorTest, DestroyedTranslatorHearsNothing) {
    int calls = 0;
    {
        KeyTranslator translator(desktop);
        translator.onInputSourceChanged = [&] { ++calls; };
        // The desktop is called directly because select() would drain the loop while the
        // translator is still alive. Here the notification outlives the translator and must not
        // reach its callback.
        desktop.selectInputSource("Dvorak"); // queued, not yet delivered
    }
    sim.loop.runUntilIdle();
    EXPECT_EQ(calls, 0);
}
