#include "platform/wayland/wayland_event_poster.h"
#include "platform/wayland/wayland_event_taps.h"
#include "platform/wayland/wayland_key_listener.h"
#include "tests/wayland/entry_window.h"
#include "tests/wayland/input_method_holder.h"
#include "tests/wayland/listening_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

// These run inside run-under-sway.sh: WAYLAND_DISPLAY names a headless sway of their own.
namespace Platform {
namespace {

using namespace std::chrono_literals;
using WaylandEventTapsTest = WaylandListeningTest;

// Each tap gets the types of its mask, while enabled and until its handle goes; the user's
// typing reaches the application all the same.
TEST_F(WaylandEventTapsTest, EachTapGetsItsMaskWhileItLives) {
    EntryWindow entry;
    ASSERT_TRUE(entry.focused());
    auto listener = listen();
    ASSERT_TRUE(listener);
    WaylandEventTaps taps(*listener);
    std::vector<EventType> downs, all;
    auto downsOnly = taps.createListenOnlyTap(eventMaskBit(EventType::keyDown),
                                              [&](const Event& e) { downs.push_back(e.type()); });
    std::unique_ptr<EventTapHandle> everything;
    everything =
        taps.createListenOnlyTap(eventMaskBit(EventType::keyDown) | eventMaskBit(EventType::keyUp) |
                                     eventMaskBit(EventType::flagsChanged),
                                 [&](const Event& e) {
                                     all.push_back(e.type());
                                     // Gone from inside its own callback: nothing more for it.
                                     if (all.size() == 4) everything.reset();
                                 });
    ASSERT_TRUE(downsOnly && everything);
    whileListening([&] {
        user.type(U"ab", 15ms);
        entry.waitForText("ab");
        loop.callSync([&] { downsOnly->setEnabled(false); });
        user.type(U"c", 15ms);
        entry.waitForText("abc");
    });
    EXPECT_EQ(entry.text(), "abc");
    EXPECT_EQ(downs, (std::vector<EventType>{EventType::keyDown, EventType::keyDown}));
    EXPECT_EQ(all, (std::vector<EventType>{EventType::keyDown, EventType::keyUp, EventType::keyDown,
                                           EventType::keyUp}));
    EXPECT_FALSE(everything);
}

// Keys of ours reach the application but never a tap, and the taps say so: whoever waits for
// our keys to come back (as over X11's RECORD) would wait in vain.
TEST_F(WaylandEventTapsTest, SayOurOwnKeysNeverComeBack) {
    EntryWindow entry;
    ASSERT_TRUE(entry.focused());
    auto listener = listen();
    ASSERT_TRUE(listener);
    WaylandEventTaps taps(*listener);
    WaylandEventPoster poster(*listener);
    std::vector<EventType> heard;
    auto tap = taps.createListenOnlyTap(eventMaskBit(EventType::keyDown),
                                        [&](const Event& e) { heard.push_back(e.type()); });
    ASSERT_TRUE(tap);
    bool posted = false;
    whileListening([&] {
        Event down = Event::keyboard(0, true);
        down.setUnicodeString(u"x");
        Event up = Event::keyboard(0, false);
        up.setUnicodeString(u"x");
        posted = poster.post(down) && poster.post(up);
        entry.waitForText("x");
    });
    EXPECT_TRUE(posted);
    EXPECT_EQ(entry.text(), "x");
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(taps.reportsOwnEvents());
}

TEST_F(WaylandEventTapsTest, NoTapWithoutTheGrab) {
    InputMethodHolder other;
    ASSERT_TRUE(other.holds());
    auto listener = listen();
    ASSERT_TRUE(listener);
    WaylandEventTaps taps(*listener);
    EXPECT_EQ(taps.createListenOnlyTap(eventMaskBit(EventType::keyDown), [](const Event&) {}),
              nullptr);
}

} // namespace
} // namespace Platform
