// The tap, the poster and the keyboard against the real server: another client's XTEST
// typing is the user's, our own events carry their tag, and typed text reaches a widget.
#include "platform/glib/glib_main_loop.h"
#include "platform/key_codes.h"
#include "platform/utf16.h"
#include "platform/x11/x11_event_poster.h"
#include "platform/x11/x11_event_taps.h"
#include "platform/x11/x11_keyboard.h"
#include "platform/x11/x11_post_tags.h"
#include "platform/x11/x11_window_info.h"
#include "platform/xkb/xkb_key_codes.h"
#include "tests/x11/x11_test_support.h"

#include <gtest/gtest.h>

#include <thread>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

using namespace X11Test;
using Platform::Event;
using Platform::EventField;
namespace EventFlag = Platform::EventFlag;
using Platform::EventType;

constexpr std::int64_t tag = 0x5EED5EED1234;
constexpr std::uint8_t xA = 38, xShiftL = 50, xControlL = 37;

std::int64_t tagOf(const Event& e) {
    return e.integerField(EventField::eventSourceUserData);
}

class X11Input : public ::testing::Test {
protected:
    void SetUp() override {
        keyboard = Platform::X11Keyboard::open(loop);
        ASSERT_NE(keyboard, nullptr);
        poster = Platform::X11EventPoster::open(*keyboard, tags);
        ASSERT_NE(poster, nullptr);
        taps = std::make_unique<Platform::X11EventTaps>(loop, keyboard.get(), tags);
        const auto mask = ~Platform::EventMask{0};
        tap = taps->createListenOnlyTap(mask, [this](const Event& e) { seen.push_back(e); });
        ASSERT_NE(tap, nullptr);
        runFor(loop, 100ms);
        seen.clear();
    }

    void post(Event event) {
        event.setIntegerField(EventField::eventSourceUserData, tag);
        EXPECT_TRUE(poster->post(event));
    }
    void press(std::uint16_t keyCode, Platform::EventFlags flags) {
        post(Event::keyboard(keyCode, true, flags));
        post(Event::keyboard(keyCode, false, flags));
    }
    void type(std::string_view text) {
        for (bool down : {true, false}) {
            auto event = Event::keyboard(0, down);
            event.setUnicodeString(Platform::toUtf16(text));
            post(event);
        }
    }
    // Waits for `count` events of `type`.
    std::vector<Event> collect(EventType type, std::size_t count) {
        std::vector<Event> out;
        runUntil(loop, [&] {
            out.clear();
            for (const auto& e : seen)
                if (e.type() == type) out.push_back(e);
            return out.size() >= count;
        });
        return out;
    }

    Platform::GLibMainLoop loop;
    Platform::X11PostTags tags;
    std::unique_ptr<Platform::X11Keyboard> keyboard;
    std::unique_ptr<Platform::X11EventPoster> poster;
    std::unique_ptr<Platform::X11EventTaps> taps;
    std::unique_ptr<Platform::EventTapHandle> tap;
    std::vector<Event> seen;
};

TEST_F(X11Input, AnotherClientsXtestTypingIsTheUsers) {
    User user;
    user.key(xShiftL, true);
    user.tap(xA);
    user.key(xShiftL, false);
    user.click(1);
    user.click(3);

    auto downs = collect(EventType::keyDown, 1);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].keyCode(), Platform::KeyCode::a);
    EXPECT_EQ(downs[0].flags(), EventFlag::shift);
    EXPECT_EQ(tagOf(downs[0]), 0);
    auto flags = collect(EventType::flagsChanged, 2);
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[0].flags(), EventFlag::shift); // Shift down
    EXPECT_EQ(flags[1].flags(), EventFlag::none);  // and up
    EXPECT_EQ(collect(EventType::leftMouseDown, 1).size(), 1u);
    EXPECT_EQ(collect(EventType::rightMouseDown, 1).size(), 1u);
    for (const auto& e : seen)
        EXPECT_EQ(tagOf(e), 0) << "user event tagged, type " << static_cast<int>(e.type());
}

TEST_F(X11Input, OurEventsCarryTheTagAndUsersInBetweenDoNot) {
    User user;
    press(Platform::KeyCode::a, EventFlag::none);
    user.tap(xA);
    press(Platform::KeyCode::v, EventFlag::command);

    auto downs = collect(EventType::keyDown, 3);
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(tagOf(downs[0]), tag);
    EXPECT_EQ(tagOf(downs[1]), 0);
    EXPECT_EQ(tagOf(downs[2]), tag);
    EXPECT_EQ(downs[2].keyCode(), Platform::KeyCode::v);
    EXPECT_EQ(downs[2].flags(), EventFlag::command);
    // The Control press and release around it are ours too.
    for (const auto& e : collect(EventType::flagsChanged, 2))
        EXPECT_EQ(tagOf(e), tag);
}

TEST_F(X11Input, APressOfOursTheServerDropsIsToldAndLaterOnesAreStillOurs) {
    // The user holds "a" beyond our wait; our press of it makes no event.
    User user;
    user.key(xA, true);
    runFor(loop, 50ms);
    post(Event::keyboard(Platform::KeyCode::a, true));
    post(Event::keyboard(Platform::KeyCode::a, false));
    user.key(xA, false);
    press(Platform::KeyCode::e, EventFlag::none);

    auto dropped = collect(EventType::ownKeyDropped, 1);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(tagOf(dropped[0]), tag);
    auto downs = collect(EventType::keyDown, 2);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(tagOf(downs[0]), 0); // the user's "a"
    EXPECT_EQ(downs[1].keyCode(), Platform::KeyCode::e);
    EXPECT_EQ(tagOf(downs[1]), tag);
}

TEST_F(X11Input, AUserKeyNeverLandsInsideOurShortcut) {
    // Through the focus check too: a key the server held back during its grab goes in
    // right when the grab ends.
    for (const bool intoFocus : {false, true}) {
        SCOPED_TRACE(intoFocus ? "into the focused window" : "plain");
        seen.clear();
        User user;
        Event press = Event::keyboard(Platform::KeyCode::v, true, EventFlag::command);
        press.setIntegerField(EventField::eventSourceUserData, tag);
        if (intoFocus)
            EXPECT_TRUE(
                poster->postInto(press, Platform::X11WindowInfo::windowFocus(user.display())));
        else
            EXPECT_TRUE(poster->post(press));
        user.tap(xA);
        post(Event::keyboard(Platform::KeyCode::v, false, EventFlag::command));
        auto downs = collect(EventType::keyDown, 2);
        ASSERT_EQ(downs.size(), 2u);
        for (const auto& e : downs)
            EXPECT_EQ(e.flags(), tagOf(e) == tag ? EventFlag::command : EventFlag::none)
                << "key " << e.keyCode();
        collect(EventType::keyUp, 2);
    }
}

TEST_F(X11Input, BackspaceIsPlainWhileTheUserHoldsModifiersWhichStayHeld) {
    User user;
    user.key(xShiftL, true);
    user.key(xControlL, true);
    runFor(loop, 50ms);
    press(Platform::KeyCode::backspace, EventFlag::none);
    auto downs = collect(EventType::keyDown, 1);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].keyCode(), Platform::KeyCode::backspace);
    EXPECT_EQ(downs[0].flags(), EventFlag::none);
    EXPECT_EQ(tagOf(downs[0]), tag);

    // Still held afterwards: the user's next key comes with both.
    seen.clear();
    user.tap(xA);
    downs = collect(EventType::keyDown, 1);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].flags(), EventFlag::shift | EventFlag::command);
    user.key(xControlL, false);
    user.key(xShiftL, false);
}

TEST_F(X11Input, AKeyTheUserStillHoldsIsNeverPressedByUs) {
    // The user's finger is still on "g" (a trigger's last key) when we type "g" and "G":
    // pressed again, X would drop our press as a repeat of theirs; a borrowed key types them.
    constexpr std::uint8_t xG = 42;
    struct Case {
        const char* name;
        std::chrono::milliseconds hold;
    };
    const Case cases[] = {
        {"released soon after", 90ms},
        {"held long", 450ms},
    };
    int round = 0;
    for (const Case& c : cases) {
        TkEntry entry("vantrel-held-" + std::to_string(++round));
        ASSERT_TRUE(entry.ready());
        User user;
        user.key(xG, true);
        std::thread finger([&] {
            std::this_thread::sleep_for(c.hold);
            user.key(xG, false);
        });
        type("g");
        type("G");
        finger.join();
        EXPECT_TRUE(runUntil(loop, [&] { return entry.text() == "ggG"; }))
            << c.name << ": " << entry.text();
    }
}

TEST_F(X11Input, OurCharacterOnAKeyTheUserHoldsGoesInBeforeTheirNextKey) {
    // A fast typist's finger is still on "g" (a trigger's last key) when their next key
    // comes down: waiting for the release of "g" would let their "h" in before our "g".
    constexpr std::uint8_t xG = 42, xH = 43;
    TkEntry entry("vantrel-held-order");
    ASSERT_TRUE(entry.ready());
    User user;
    user.key(xG, true);
    std::thread fingers([&] {
        std::this_thread::sleep_for(150ms);
        user.tap(xH);
        std::this_thread::sleep_for(250ms);
        user.key(xG, false);
    });
    type("g");
    fingers.join();
    EXPECT_TRUE(runUntil(loop, [&] { return entry.text() == "ggh"; })) << entry.text();
}

// An application may still hold a spare key's last mapping for a moment after it went back;
// lent again at once for another character, that key would type the old one.
TEST_F(X11Input, ASpareKeyJustGivenBackIsNotLentForTheNextCharacter) {
    TkEntry entry("vantrel-spare");
    ASSERT_TRUE(entry.ready());
    type("\u00E9");
    const std::vector<std::uint8_t> first = poster->borrowedKeyCodes();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(runUntil(
        loop, [&] { return poster->borrowedKeyCodes().empty(); },
        Platform::X11EventPoster::remapHold + 2s));
    type("\u00F1");
    const std::vector<std::uint8_t> second = poster->borrowedKeyCodes();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0], first[0]);
    EXPECT_TRUE(runUntil(loop, [&] { return entry.text() == "\u00E9\u00F1"; })) << entry.text();
}

TEST_F(X11Input, AShiftTheUserHoldsNeitherCapitalisesOurTextNorSticks) {
    TkEntry entry("vantrel-shift");
    ASSERT_TRUE(entry.ready());
    User user;
    user.key(xShiftL, true);
    runFor(loop, 50ms);
    type("g");
    type("G");
    user.tap(xA); // still held for the user
    user.key(xShiftL, false);
    user.tap(xA); // and released for good
    EXPECT_TRUE(runUntil(loop, [&] { return entry.text() == "gGAa"; })) << entry.text();
}

TEST_F(X11Input, TypedTextReachesAWidgetInEveryLayoutIncludingCharactersOutsideIt) {
    // Capitals, punctuation on other keys or levels, and characters the layout lacks.
    const std::vector<std::string> characters = {"H", "i", ",", " ", "x",      "@",      "y",
                                                 ".", "z", "!", " ", "\u00E9", "\u20AC", "\u00C5"};
    std::string text;
    for (const auto& c : characters)
        text += c;
    int changes = 0;
    auto subscription = keyboard->observeSelectionChanges([&] { ++changes; });
    int round = 0;
    for (const char* layoutName : {"us", "us -variant dvorak", "de"}) {
        if (std::string(layoutName) != "us") {
            changes = 0;
            int status = -1;
            shell(std::string("setxkbmap ") + layoutName, &status);
            ASSERT_EQ(status, 0);
            ASSERT_TRUE(runUntil(loop, [&] { return changes > 0; })) << layoutName;
        }
        // A title of its own: the previous entry's window may linger a moment.
        TkEntry entry("vantrel-typing-" + std::to_string(++round));
        ASSERT_TRUE(entry.ready());
        for (const auto& c : characters)
            type(c);
        EXPECT_TRUE(runUntil(loop, [&] { return entry.text() == text; }))
            << layoutName << ": " << entry.text();
        // Borrowed keys go back once typing pauses, and the layout is as it was.
        EXPECT_TRUE(runUntil(
            loop, [&] { return poster->borrowedKeyCodes().empty(); }, 3s));
    }
    shell("setxkbmap us");
    EXPECT_TRUE(runUntil(
        loop, [&] { return keyboard->layout()->translate(Platform::KeyCode::v, 0) == u"v"; }));
}

TEST_F(X11Input, AnotherClientsPassingRemapIsNoChangeOfLayout) {
    int changes = 0;
    auto subscription = keyboard->observeSelectionChanges([&] { ++changes; });
    const auto before = keyboard->layout()->description();
    // xdotool types characters outside the keymap by remapping a spare key and back.
    Child typist({"xdotool", "type", "--delay", "5", "\u00E9\u00F1\u00E5"});
    ASSERT_TRUE(runUntil(loop, [&] { return !typist.running(); }));
    runFor(loop, Platform::X11Keyboard::longestDelay + 200ms);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(keyboard->layout()->description(), before);
}

TEST_F(X11Input, KeymapFollowsSetxkbmapAndThePasteKeyBecomesDvorakV) {
    int changes = 0;
    auto subscription = keyboard->observeSelectionChanges([&] { ++changes; });
    int status = -1;
    shell("setxkbmap dvorak", &status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(runUntil(loop, [&] { return changes > 0; }));
    auto layout = keyboard->currentKeyboardLayout();
    std::uint16_t paste = Platform::KeyCode::v;
    for (std::uint16_t k = 0; k < 128; ++k) {
        auto text = layout->translate(k, Platform::ModifierState::command);
        if (text && (*text == u"v" || *text == u"V")) {
            paste = k;
            break;
        }
    }
    EXPECT_EQ(Platform::XkbKeyCodes::xkbKeyCode(paste), 60);
    EXPECT_EQ(layout->translate(Platform::KeyCode::v, 0), u"k");

    // A second group: locking it is a change of input source too.
    changes = 0;
    shell("setxkbmap us,de", &status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(runUntil(loop, [&] { return changes > 0; }));
    runFor(loop, 200ms);
    changes = 0;
    User user;
    XkbLockGroup(user.display(), XkbUseCoreKbd, 1);
    XSync(user.display(), False);
    EXPECT_TRUE(runUntil(loop, [&] { return changes > 0; }));
    EXPECT_EQ(keyboard->currentKeyboardLayout()->translate(39, 0), u"\u00E4");

    shell("setxkbmap us", &status);
    EXPECT_TRUE(runUntil(loop, [&] {
        auto l = keyboard->currentKeyboardLayout();
        return l->translate(Platform::KeyCode::v, 0) == u"v" && l->translate(39, 0) == u"'";
    }));
}

// A keyboard that cannot open leaves the display to the headless desktop, as a missing
// XTEST does; nothing of it reaches the terminal outside the log.
TEST(X11Keyboard, FailingToOpenWritesNothingOutsideTheLog) {
    const std::string display = std::getenv("DISPLAY");
    setenv("DISPLAY", ":4999", 1); // no such display
    Platform::GLibMainLoop loop;
    testing::internal::CaptureStderr();
    auto keyboard = Platform::X11Keyboard::open(loop);
    const std::string written = testing::internal::GetCapturedStderr();
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(keyboard, nullptr);
    EXPECT_EQ(written, "");
}

} // namespace
