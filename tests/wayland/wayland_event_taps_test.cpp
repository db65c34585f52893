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
