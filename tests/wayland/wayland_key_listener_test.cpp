#include "core/text/language.h"
#include "platform/key_codes.h"
#include "platform/keyboard_layout.h"
#include "platform/wayland/wayland_compositor_survey.h"
#include "platform/wayland/wayland_key_listener.h"
#include "platform/wayland/wayland_texts.h"
#include "platform/xkb/xkb_keyboard_layout.h"
#include "tests/wayland/entry_window.h"
#include "tests/wayland/input_method_holder.h"
#include "tests/wayland/listening_test.h"
#include "tests/wayland/user_keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

// These run inside run-under-sway.sh: WAYLAND_DISPLAY names a headless sway of their own.
namespace Platform {
namespace {

using namespace std::chrono_literals;

// Virtual key codes by position (the X11 tap's numbers).
namespace Key {
constexpr std::uint16_t x = 7;
constexpr std::uint16_t y = 16;
constexpr std::uint16_t leftShift = 56;
constexpr std::uint16_t leftControl = 59;
} // namespace Key

using WaylandKeyListenerTest = WaylandListeningTest;

// A few hundred characters at about 15 ms a key reach a native entry exactly as typed, and the
// listener hears every one of them.
TEST_F(WaylandKeyListenerTest, PlainTypingArrivesExactly) {
    EntryWindow entry;
    ASSERT_TRUE(entry.focused());
    auto listener = listen();
    ASSERT_TRUE(listener);
    ASSERT_TRUE(listener->listening());
    std::u32string text;
    const std::u32string_view pieces[] = {U"The quick brown fox jumps over the lazy dog. ",
                                          U"PACK MY BOX with 5 dozen liquor jugs! ",
                                          U"x;sig @home #42 (a+b)*c=d? ~_| "};
    while (text.size() < 300)
        for (std::u32string_view piece : pieces)
            text += piece;
    // The forwarding time of the key before each one heard (a key's own is known after it).
    std::vector<std::chrono::nanoseconds> forwards;
    forwards.reserve(2 * text.size() + 16);
    listener->setSink([&](const Event& event) {
        events.push_back(event);
        forwards.push_back(listener->lastForwardDelay());
    });
    whileListening([&] {
        user.type(text, 15ms);
        entry.waitForText(asciiText(text), 10s);
    });
    EXPECT_EQ(entry.text(), asciiText(text));
    ASSERT_TRUE(listener->layout());
    std::u16string expected(text.begin(), text.end());
    EXPECT_EQ(heardText(events, *listener->layout()), expected);
    EXPECT_TRUE(notes.empty());
    std::sort(forwards.begin(), forwards.end());
    if (forwards.size() > 2)
        std::cout << "forwarding from arrival to flush: median "
                  << forwards[forwards.size() / 2].count() << " ns, max " << forwards.back().count()
                  << " ns over " << forwards.size() << " events\n";
}

// Shift and Ctrl work in the application as without us, and the listener hears them as the
// seam's modifier flags: Ctrl is Command.
TEST_F(WaylandKeyListenerTest, ModifiersReachTheApplicationAndTheListener) {
    EntryWindow entry;
    ASSERT_TRUE(entry.focused());
    auto listener = listen();
    ASSERT_TRUE(listener);
    whileListening([&] {
        user.type(U"abc", 15ms);
        entry.waitForText("abc");
        // Ctrl+A selects all; what is typed next replaces it.
        user.press(EvdevKey::leftCtrl);
        std::this_thread::sleep_for(15ms);
        user.press(EvdevKey::a);
        user.release(EvdevKey::a);
        std::this_thread::sleep_for(15ms);
        user.release(EvdevKey::leftCtrl);
        std::this_thread::sleep_for(15ms);
        user.type(U"Xy", 15ms);
        entry.waitForText("Xy");
    });
    EXPECT_EQ(entry.text(), "Xy");
    auto find = [&](EventType type, std::uint16_t keyCode, EventFlags flags) {
        return std::find_if(events.begin(), events.end(), [&](const Event& e) {
                   return e.type() == type && e.keyCode() == keyCode && e.flags() == flags;
               }) != events.end();
    };
    EXPECT_TRUE(find(EventType::flagsChanged, Key::leftControl, EventFlag::command));
    EXPECT_TRUE(find(EventType::keyDown, KeyCode::a, EventFlag::command));
    EXPECT_TRUE(find(EventType::flagsChanged, Key::leftControl, EventFlag::none));
    EXPECT_TRUE(find(EventType::flagsChanged, Key::leftShift, EventFlag::shift));
    EXPECT_TRUE(find(EventType::keyDown, Key::x, EventFlag::shift));
    EXPECT_TRUE(find(EventType::keyDown, Key::y, EventFlag::none));
}

// A held key repeats in the application as it does without us: repeat is the application's,
// from the seat's settings, and the key stays down until the user lets go.
TEST_F(WaylandKeyListenerTest, HeldKeyRepeatsAsWithoutUs) {
    std::size_t repeats[2] = {};
    for (bool listening : {false, true}) {
        EntryWindow entry;
        ASSERT_TRUE(entry.focused());
        std::unique_ptr<WaylandKeyListener> listener;
        if (listening) {
            listener = listen();
            ASSERT_TRUE(listener);
        }
        std::string text;
        // The loop runs until the text has settled: a release still on its way when it
        // stopped would leave the application repeating.
        whileListening([&] {
            user.press(EvdevKey::k);
            std::this_thread::sleep_for(1500ms);
            user.release(EvdevKey::k);
            user.sync();
            text = entry.settledText();
        });
        EXPECT_EQ(text.find_first_not_of('k'), std::string::npos) << text;
        repeats[listening] = text.size();
    }
    std::cout << "held 1.5 s: " << repeats[0] << " characters without the listener, " << repeats[1]
              << " with it\n";
    // sway's default is 600 ms delay and 25 a second, but GTK repeats only as fast as it
    // draws: a loaded machine was seen giving 3. More than one character is a repeat.
    EXPECT_GE(repeats[0], 2u);
    EXPECT_GE(repeats[1], 2u);
    // GTK confirms each repeat with a round trip and, with an input method on the seat,
    // tells it the text after every character: somewhat fewer repeats under load.
    EXPECT_GE(repeats[1] * 3, repeats[0]);
    // A release lost on the way repeats for ever (over a hundred in this time).
    EXPECT_LE(repeats[1], repeats[0] * 3 + 10);
}

// Another input method holds the seat: we say so once, in the user's language, take nothing
// from it and hear nothing; the user's typing reaches the application as before.
TEST_F(WaylandKeyListenerTest, AnotherInputMethodHoldsTheSeat) {
    for (Core::Language language : {Core::Language::english, Core::Language::traditionalChinese}) {
        Core::Language::setCurrent(language);
        notes.clear();
        events.clear();
        EntryWindow entry;
        ASSERT_TRUE(entry.focused());
        InputMethodHolder other;
        ASSERT_TRUE(other.holds());
        auto listener = listen();
        ASSERT_TRUE(listener);
        EXPECT_TRUE(listener->seatTaken());
        EXPECT_FALSE(listener->listening());
        whileListening([&] {
            user.type(U"still typed", 15ms);
            entry.waitForText("still typed");
        });
        EXPECT_EQ(entry.text(), "still typed");
        EXPECT_TRUE(events.empty());
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0], waylandInputMethodTaken());
        EXPECT_TRUE(other.holds());
    }
    Core::Language::setCurrent(Core::Language::english);
    EXPECT_EQ(waylandInputMethodTaken().rfind("Another input method (IBus, Fcitx5…) holds this "
                                              "Wayland seat; Vantrel does not take it",
                                              0),
              0u);
    Core::Language::setCurrent(Core::Language::traditionalChinese);
    EXPECT_EQ(waylandInputMethodTaken().rfind("此 Wayland 輸入座已被其他輸入法", 0), 0u);
}

} // namespace
} // namespace Platform
