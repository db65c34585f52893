/*
 * Pins down how the simulated desktop behaves, since other tests build on it. Input from sim.user
 * or posted events changes the focused element's text at once, while taps and observers hear of it
 * only when sim.loop runs; many tests therefore act, run the loop and then compare what was
 * collected. Each test starts from the fixture, with the editor in front and its text field
 * focused. Changes of permission, focus, activation and input source are checked both for their
 * effect and for the notifications they cause or must not cause.
 */
#include "platform/sim/sim_platform.h"
#include "tests/platform/desktop_fixture.h"

#include "platform/key_codes.h"
#include "platform/utf16.h"

#include <gtest/gtest.h>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

struct SimDesktopTest : DesktopFixture {
    // A key-down whose attached text matters, not its key code: the 0 is only a filler.
    Event synthetic(std::u16string text) {
        auto event = Event::keyboard(0, true);
        event.setUnicodeString(std::move(text));
        return event;
    }
};

} // namespace

// Option+E inserts the acute accent U+00B4 at once, without waiting for a following letter to
// combine with.
TEST_F(SimDesktopTest, TypedKeysReachTheFocusedElementThroughTheLayout) {
    sim.user.type("Hi, you?");
    sim.user.press(KeyCode::e, EventFlag::option);
    EXPECT_EQ(desktop.text(field), "Hi, you?\u00B4");
}

TEST_F(SimDesktopTest, UntypeableCharacterStopsTheScript) {
    EXPECT_THROW(sim.user.type("中"), std::invalid_argument);
}

// One press must remove a whole user-visible character. The last sequence is U+1F468 U+200D
// U+1F469, five UTF-16 units, and only the "x" before it may stay. Backspace in an empty field
// does nothing.
TEST_F(SimDesktopTest, BackspaceErasesOneCharacterNotOneCodeUnit) {
    struct Case {
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"ab", "a"},
        {"ae\xCC\x81", "a"},                                    // e + combining acute
        {"x\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", "x"}, // ZWJ sequence
        {"", ""},
    };
    for (const auto& c : cases) {
        desktop.setText(field, c.before);
        sim.user.pressBackspace();
        EXPECT_EQ(desktop.text(field), c.after) << c.before;
    }
}

// The trailing spaces go together with the word before them, while the space that ends "one "
// stays.
TEST_F(SimDesktopTest, OptionBackspaceErasesAWord) {
    desktop.setText(field, "one two  ");
    sim.user.press(KeyCode::backspace, EventFlag::option);
    EXPECT_EQ(desktop.text(field), "one ");
}

TEST_F(SimDesktopTest, SyntheticUnicodeEventsInsertTheirTextWhateverTheKeyCode) {
    ASSERT_TRUE(desktop.post(synthetic(u"😀")));
    EXPECT_EQ(desktop.text(field), "😀");
    EXPECT_EQ(desktop.postedEvents().size(), 1u);
}

TEST_F(SimDesktopTest, ReturnAndControlKeysInsertNothingInAField) {
    sim.user.press(KeyCode::returnKey);
    sim.user.press(KeyCode::tab);
    sim.user.press(KeyCode::leftArrow);
    sim.user.press(KeyCode::f1);
    sim.user.press(KeyCode::a, EventFlag::control);
    EXPECT_EQ(desktop.text(field), "");
    // The click moves the focus to the text area, where Return does insert a line break, unlike in
    // the single-line field above.
    sim.user.click(notes);
    sim.user.type("a");
    sim.user.press(KeyCode::returnKey);
    EXPECT_EQ(desktop.text(notes), "a\n");
}

// The shortcut follows the letter a key types, not its position: under Dvorak, key 47 types "v"
// and the US V key does not paste. Under Russian the key at the US position is expected to work.
// The wrong key is pressed while the field is empty, and the extra Option press must leave "clip"
// rather than "clipclip".
TEST_F(SimDesktopTest, PasteShortcutInsertsPlainTextUnderEachLayout) {
    struct Case {
        const char* source;
        std::uint16_t pasteKey;
        std::uint16_t notPasteKey;
    };
    const Case cases[] = {
        {"US", KeyCode::v, 47},
        {"Dvorak", 47, KeyCode::v},
        {"Russian", KeyCode::v, 47},
    };
    sim.pasteboard.copyText("clip");
    for (const auto& c : cases) {
        desktop.selectInputSource(c.source);
        desktop.setText(field, "");
        sim.user.press(c.notPasteKey, EventFlag::command);
        EXPECT_EQ(desktop.text(field), "") << c.source;
        sim.user.press(c.pasteKey, EventFlag::command);
        EXPECT_EQ(desktop.text(field), "clip") << c.source;
        sim.user.press(c.pasteKey, EventFlag::command | EventFlag::option);
        EXPECT_EQ(desktop.text(field), "clip") << c.source;
    }
}

TEST_F(SimDesktopTest, PasteWithoutPlainTextInsertsNothing) {
    sim.pasteboard.copy({PasteboardItem{{{"image/png", bytesOf("PNG")}}}});
    sim.user.press(KeyCode::v, EventFlag::command);
    EXPECT_EQ(desktop.text(field), "");
}

TEST_F(SimDesktopTest, NothingIsTypedWithoutFocus) {
    desktop.deactivateAll();
    sim.user.type("abc");
    EXPECT_EQ(desktop.text(field), "");
    EXPECT_EQ(desktop.focusedElementId(), std::nullopt);
}

TEST_F(SimDesktopTest, TapsSeeMaskedEventsOnTheMainLoop) {
    std::vector<Event> seen;
    auto tap = desktop.createListenOnlyTap(eventMaskBit(EventType::keyDown) |
                                               eventMaskBit(EventType::leftMouseDown),
                                           [&](const Event& e) { seen.push_back(e); });
    ASSERT_TRUE(tap);
    sim.user.type("a");
    sim.user.click(field);
    EXPECT_TRUE(seen.empty()); // not before the loop runs
    sim.loop.runUntilIdle();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type(), EventType::keyDown);
    EXPECT_EQ(seen[0].keyCode(), KeyCode::a);
    EXPECT_EQ(seen[1].type(), EventType::leftMouseDown);
    EXPECT_EQ(desktop.text(field), "a"); // the tap took nothing away
}

// One tagged event takes three routes. Both software routes keep the 77, so a listener can tell
// tagged events from real key presses, which read 0.
TEST_F(SimDesktopTest, TapSeesPostedEventsWithTheirUserData) {
    std::vector<std::int64_t> tags;
    auto tap = desktop.createListenOnlyTap(eventMaskBit(EventType::keyDown), [&](const Event& e) {
        tags.push_back(e.integerField(EventField::eventSourceUserData));
    });
    auto event = synthetic(u"x");
    event.setIntegerField(EventField::eventSourceUserData, 77);
    desktop.post(event);
    desktop.deliverFromOtherProgram(event);
    desktop.deliverHardwareEvent(event); // hardware never carries user data
    sim.loop.runUntilIdle();
    EXPECT_EQ(tags, (std::vector<std::int64_t>{77, 77, 0}));
}

TEST_F(SimDesktopTest, SecureInputWithholdsKeysFromTapsButNotFromTheApplication) {
    int keys = 0, clicks = 0;
    auto tap = desktop.createListenOnlyTap(
        eventMaskBit(EventType::keyDown) | eventMaskBit(EventType::leftMouseDown),
        [&](const Event& e) { ++(e.type() == EventType::keyDown ? keys : clicks); });
    desktop.setSecureInput(true);
    // On the desktop, isEnabled() tells whether secure input is on; on a tap it tells whether the
    // tap is listening.
    EXPECT_TRUE(desktop.isEnabled());
    sim.user.type("ab");
    sim.user.click(field);
    sim.loop.runUntilIdle();
    EXPECT_EQ(keys, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(desktop.text(field), "ab");
}

// The tap asked for key-downs only, yet it is told of the time-out, which no mask bit can select.
// The "a" typed while it is off is lost, so the notice is the only entry until the tap is enabled
// again.
TEST_F(SimDesktopTest, TimedOutTapIsToldAndHearsNothingUntilReenabled) {
    std::vector<EventType> seen;
    auto tap = desktop.createListenOnlyTap(eventMaskBit(EventType::keyDown),
                                           [&](const Event& e) { seen.push_back(e.type()); });
    desktop.timeOutTaps();
    sim.user.type("a");
    sim.loop.runUntilIdle();
    EXPECT_EQ(seen, (std::vector<EventType>{EventType::tapDisabledByTimeout}));
    EXPECT_FALSE(tap->isEnabled());
    tap->setEnabled(true);
    sim.user.type("b");
    sim.loop.runUntilIdle();
    EXPECT_EQ(seen.back(), EventType::keyDown);
}

TEST_F(SimDesktopTest, DestroyedTapIsNeverCalledEvenWithEventsQueued) {
    int calls = 0;
    auto tap = desktop.createListenOnlyTap(eventMaskBit(EventType::keyDown),
                                           [&](const Event&) { ++calls; });
    sim.user.type("a");
    // The key event is already queued at this point, so delivery must notice that the tap is gone
    // instead of calling its handler.
    tap.reset();
    sim.loop.runUntilIdle();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(desktop.tapCount(), 0u);
}

TEST_F(SimDesktopTest, PermissionsGateTapsPostingAndAccessibility) {
    desktop.setInputMonitoringGranted(false);
    // The mask asks for everything, so the null result comes from the missing permission and not
    // from an empty mask.
    EXPECT_EQ(desktop.createListenOnlyTap(~EventMask{0}, [](const Event&) {}), nullptr);
    EXPECT_FALSE(desktop.requestInputMonitoring());
    EXPECT_EQ(desktop.inputMonitoringRequests(), 1);

    desktop.setAccessibilityTrusted(false);
    EXPECT_FALSE(desktop.post(synthetic(u"x")));
    EXPECT_EQ(desktop.text(field), "");
    EXPECT_EQ(desktop.focusedApplicationProcessID(), std::nullopt);
    EXPECT_EQ(desktop.focusedElement().has_value(), false);
    EXPECT_FALSE(desktop.observeFocusChanges(100, [] {}).has_value());
    // Passing false only asks, and the prompt count stays 0; passing true also prompts. The answer
    // is no either way.
    EXPECT_FALSE(desktop.accessibilityGranted(false));
    EXPECT_EQ(desktop.accessibilityPrompts(), 0);
    EXPECT_FALSE(desktop.accessibilityGranted(true));
    EXPECT_EQ(desktop.accessibilityPrompts(), 1);
}

TEST_F(SimDesktopTest, AccessibilityReportsTheFocusedElement) {
    EXPECT_EQ(desktop.focusedApplicationProcessID(), 100);
    auto element = desktop.focusedElement();
    ASSERT_TRUE(element);
    EXPECT_EQ(element->role, AccessibilityRole::textField);
    EXPECT_EQ(element->subrole, std::nullopt);
    desktop.focus(password);
    element = desktop.focusedElement();
    ASSERT_TRUE(element);
    EXPECT_EQ(element->subrole, AccessibilityRole::secureTextFieldSubrole);
}

// The wait is spent on the simulated clock, so the query costs exactly the 200 ms set here in
// virtual time and the result is empty.
TEST_F(SimDesktopTest, UnresponsiveApplicationCostsTheMessagingTimeout) {
    desktop.setApplicationResponsive(100, false);
    desktop.setMessagingTimeout(200ms);
    auto start = sim.clock.now();
    EXPECT_FALSE(desktop.focusedElement().has_value());
    EXPECT_EQ(sim.clock.now() - start, 200ms);
    EXPECT_FALSE(desktop.observeFocusChanges(100, [] {}).has_value());
}

TEST_F(SimDesktopTest, FocusObserversHearOnlyTheirProcessUntilCancelled) {
    int editor = 0, notesApp = 0;
    auto a = desktop.observeFocusChanges(100, [&] { ++editor; });
    auto b = desktop.observeFocusChanges(200, [&] { ++notesApp; });
    ASSERT_TRUE(a && b);
    // A process that does not exist cannot be observed, and the caller gets an empty result.
    EXPECT_FALSE(desktop.observeFocusChanges(999, [] {}).has_value());
    desktop.focus(password);
    sim.loop.runUntilIdle();
    EXPECT_EQ(editor, 1);
    EXPECT_EQ(notesApp, 0);
    desktop.focus(field);
    // The focus change just before has a notification pending for the editor. Cancelling before
    // the loop runs must drop it, so the count stays at 1.
    a->cancel();
    sim.loop.runUntilIdle();
    EXPECT_EQ(editor, 1);
}

// The fixture already has the editor in front. Of the four activations only the first to 200 and
// the return to 100 change anything; the repeat and the unknown process are silent, and the latter
// leaves the editor in front.
TEST_F(SimDesktopTest, ActivationsAreAnnouncedOnceWithTheApplication) {
    std::vector<std::optional<RunningApplication>> seen;
    auto subscription = desktop.observeActivations(
        [&](const std::optional<RunningApplication>& app) { seen.push_back(app); });
    desktop.activate(200);
    desktop.activate(200);
    desktop.activate(100);
    desktop.activate(12345); // no such application
    sim.loop.runUntilIdle();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (RunningApplication{200, std::nullopt}));
    EXPECT_EQ(seen[1], (RunningApplication{100, "com.example.Editor"}));
    EXPECT_EQ(desktop.frontmostApplication(), (RunningApplication{100, "com.example.Editor"}));
}

// The notes application is still running but is not brought forward in its place, so there is no
// focused element either.
TEST_F(SimDesktopTest, QuittingTheFrontmostApplicationLeavesNoneInFront) {
    desktop.quitApplication(100);
    EXPECT_EQ(desktop.frontmostApplication(), std::nullopt);
    EXPECT_EQ(desktop.focusedElementId(), std::nullopt);
    EXPECT_FALSE(desktop.observeFocusChanges(100, [] {}).has_value());
}

// The handler asks for the current type while it is being notified, so the switch must already be
// in effect by then.
TEST_F(SimDesktopTest, InputSourceChangesAreAnnouncedAfterTheSwitch) {
    std::vector<std::optional<InputSourceType>> seen;
    auto subscription =
        desktop.observeSelectionChanges([&] { seen.push_back(desktop.currentInputSourceType()); });
    desktop.selectInputSource("Pinyin");
    // The loop runs between the two switches because the handler reads the type at delivery; with
    // both switches pending, it would see only the later one.
    sim.loop.runUntilIdle();
    desktop.selectInputSource("Pinyin"); // no change, no news
    desktop.selectInputSource("Klingon");
    desktop.selectInputSource("Dvorak");
    sim.loop.runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::optional<InputSourceType>>{InputSourceType::inputMethod,
                                                                 InputSourceType::keyboardLayout}));
    EXPECT_EQ(desktop.selectedInputSourceID(), "Dvorak");
    EXPECT_EQ(desktop.currentKeyboardLayout()->translate(47, 0), u"v");
}

// The desktop keeps the input source it last knew apart from the one really selected. An
// unannounced switch changes only the latter, and refreshSelection() brings the two together, with
// a notification if they differ.
TEST_F(SimDesktopTest, AnUnannouncedSwitchIsSeenOnlyOnceAskedAgain) {
    int announced = 0;
    auto subscription = desktop.observeSelectionChanges([&] { ++announced; });
    desktop.selectInputSourceUnannounced("Pinyin");
    sim.loop.runUntilIdle();
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(desktop.currentInputSourceType(), InputSourceType::keyboardLayout);

    desktop.refreshSelection();
    sim.loop.runUntilIdle();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(desktop.currentInputSourceType(), InputSourceType::inputMethod);

    desktop.refreshSelection(); // nothing new, no news
    desktop.selectInputSourceUnannounced("Pinyin");
    desktop.refreshSelection();
    desktop.selectInputSourceUnannounced("Klingon");
    desktop.refreshSelection();
    sim.loop.runUntilIdle();
    EXPECT_EQ(announced, 1);
    // Refreshes are counted whether or not they find anything: one above and three in this block.
    EXPECT_EQ(desktop.selectionRefreshes(), 4);

    // An announced switch overrides one not yet seen.
    desktop.selectInputSourceUnannounced("US");
    // This switch discards the pending "US", so the refresh after it finds nothing new and only
    // one more notification arrives.
    desktop.selectInputSource("Dvorak");
    desktop.refreshSelection();
    sim.loop.runUntilIdle();
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(desktop.selectedInputSourceID(), "Dvorak");
}
