#include "platform/key_codes.h"
#include "platform/utf16.h"
#include "platform/wayland/wayland_event_poster.h"
#include "platform/wayland/wayland_key_listener.h"
#include "platform/xkb/xkb_keyboard_layout.h"
#include "tests/wayland/entry_window.h"
#include "tests/wayland/listening_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

// These run inside run-under-sway.sh: WAYLAND_DISPLAY names a headless sway of their own.
namespace Platform {
namespace {

using namespace std::chrono_literals;
using WaylandEventPosterTest = WaylandListeningTest;

bool typeText(EventPoster& poster, std::u16string_view text) {
    bool all = true;
    for (char32_t c : scalarsOf(text)) {
        std::u16string unit;
        appendUtf16(unit, c);
        Event down = Event::keyboard(0, true);
        down.setUnicodeString(unit);
        Event up = Event::keyboard(0, false);
        up.setUnicodeString(unit);
        all = poster.post(down) && poster.post(up) && all;
    }
    return all;
}

bool pressKey(EventPoster& poster, std::uint16_t keyCode, EventFlags flags = EventFlag::none) {
    return poster.post(Event::keyboard(keyCode, true, flags)) &&
           poster.post(Event::keyboard(keyCode, false, flags));
}

// Our characters go through the user's channel: in the layout or not (Unicode beyond it
// through a keymap of our own), Backspace and Ctrl+A work in a native entry, and afterwards
// the user's keys type with the user's own keymap again, heard by the listener as before.
TEST_F(WaylandEventPosterTest, TypesAnyTextAndLeavesTheUsersKeymap) {
    EntryWindow entry;
    ASSERT_TRUE(entry.focused());
    auto listener = listen();
    ASSERT_TRUE(listener);
    WaylandEventPoster poster(*listener);
    const std::string typed = "Hello, World! Grüße 日本語 😀 ok";
    bool posted = false, erased = false, selected = false;
    whileListening([&] {
        user.type(U"ab", 15ms);
        entry.waitForText("ab");
        posted = typeText(poster, toUtf16(typed));
        entry.waitForText("ab" + typed);
        erased = pressKey(poster, KeyCode::backspace) && pressKey(poster, KeyCode::backspace);
        entry.waitForText("ab" + typed.substr(0, typed.size() - 2));
        user.type(U"cd", 15ms);
        entry.waitForText("ab" + typed.substr(0, typed.size() - 2) + "cd");
    });
    EXPECT_TRUE(posted);
    EXPECT_TRUE(erased);
    EXPECT_EQ(entry.text(), "ab" + typed.substr(0, typed.size() - 2) + "cd");
    // Only the user's keys were heard, with the user's layout.
    ASSERT_TRUE(listener->layout());
    EXPECT_EQ(heardText(events, *listener->layout()), u"abcd");

    events.clear();
    whileListening([&] {
        selected = pressKey(poster, KeyCode::a, EventFlag::command);
        user.type(U"Z", 15ms);
        entry.waitForText("Z");
    });
    EXPECT_TRUE(selected);
    EXPECT_EQ(entry.text(), "Z");
}

// No grab, no channel: nothing is posted, and the caller hears so.
TEST_F(WaylandEventPosterTest, RefusesWhileAnotherInputMethodHoldsTheSeat) {
    EntryWindow entry;
    ASSERT_TRUE(entry.focused());
    std::unique_ptr<WaylandKeyListener> listener;
    {
        // Another client's input method, gone again once this listener was refused.
        auto first = listen();
        ASSERT_TRUE(first);
        listener = listen();
        ASSERT_TRUE(listener);
        EXPECT_TRUE(listener->seatTaken());
    }
    WaylandEventPoster poster(*listener);
    bool posted = true;
    whileListening([&] {
        posted = typeText(poster, u"x");
        std::this_thread::sleep_for(300ms);
    });
    EXPECT_FALSE(posted);
    EXPECT_EQ(entry.text(), "");
}

} // namespace
} // namespace Platform
