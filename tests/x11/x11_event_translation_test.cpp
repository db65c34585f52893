// Modifier roles and device events, from keymaps compiled by name: no server.
#include "platform/key_codes.h"
#include "platform/x11/x11_event_translation.h"
#include "platform/xkb/xkb_keyboard_layout.h"
#include "tests/xkb/xkb_test_keymaps.h"

#include <gtest/gtest.h>

namespace {

using Platform::EventType;
namespace EventFlag = Platform::EventFlag;
using L = Platform::XkbKeyboardLayout;
using XkbTest::layout;

// Feeds translate() raw core protocol numbers, where type 2 is a key press, 3 a key release, 4 a
// button press and 6 motion, and compares the resulting type, flags and key code.
TEST(X11EventTranslation, DeviceEventsByRole) {
    auto us = layout("us");
    ASSERT_NE(us, nullptr);
    // X reports the modifier state as it was before the event, so for a modifier key state and
    // flags differ: detail 50 pressed with state 0 expects shift, and its release with shiftMask
    // still set expects none. The lock key toggles instead: detail 66 pressed under lockMask
    // expects none.
    struct Case {
        std::uint8_t type, detail;
        std::uint16_t state;
        EventType expectedType;
        Platform::EventFlags flags;
        std::uint16_t keyCode;
    };
    // Core events carry the XKB group in bits 13 and 14 of the state, so 0x2000 is group 1,
    // counted from 0.
    const std::uint16_t group1 = 0x2000; // group bits never become flags
    const Case cases[] = {
        {2, 38, 0, EventType::keyDown, EventFlag::none, Platform::KeyCode::a},
        {3, 38, 0, EventType::keyUp, EventFlag::none, Platform::KeyCode::a},
        {2, 38, L::shiftMask | group1, EventType::keyDown, EventFlag::shift, 0},
        {2, 38, L::lockMask, EventType::keyDown, EventFlag::alphaShift, 0},
        {2, 54, L::controlMask, EventType::keyDown, EventFlag::command, 8},
        {2, 38, L::mod1Mask, EventType::keyDown, EventFlag::control, 0},
        {2, 38, L::mod4Mask, EventType::keyDown, EventFlag::control, 0},
        {2, 38, L::mod5Mask, EventType::keyDown, EventFlag::option, 0},
        {2, 38, L::mod2Mask, EventType::keyDown, EventFlag::numLock, 0},
        // A modifier key's own change is part of its event.
        {2, 50, 0, EventType::flagsChanged, EventFlag::shift, 56},
        {3, 50, L::shiftMask, EventType::flagsChanged, EventFlag::none, 56},
        {2, 37, L::shiftMask, EventType::flagsChanged, EventFlag::shift | EventFlag::command, 59},
        {2, 64, 0, EventType::flagsChanged, EventFlag::control, 58},
        {2, 92, 0, EventType::flagsChanged, EventFlag::option, 0x200 + 92},
        {2, 66, 0, EventType::flagsChanged, EventFlag::alphaShift, 57},
        {2, 66, L::lockMask, EventType::flagsChanged, EventFlag::none, 57},
    };
    for (const auto& c : cases) {
        auto event = Platform::X11EventTranslation::translate(c.type, c.detail, c.state, us.get());
        ASSERT_TRUE(event) << int(c.detail);
        EXPECT_EQ(event->type(), c.expectedType) << int(c.detail);
        EXPECT_EQ(event->flags(), c.flags) << int(c.detail) << " state " << c.state;
        EXPECT_EQ(event->keyCode(), c.keyCode) << int(c.detail);
    }
    struct Button {
        std::uint8_t button;
        EventType type;
    };
    // X delivers wheel turns as button presses, so button 4 has to come out as scrollWheel and not
    // as a mouse-down.
    for (auto b : {Button{1, EventType::leftMouseDown}, Button{2, EventType::otherMouseDown},
                   Button{3, EventType::rightMouseDown}, Button{4, EventType::scrollWheel},
                   Button{8, EventType::otherMouseDown}}) {
        auto event = Platform::X11EventTranslation::translate(4, b.button, 0, us.get());
        ASSERT_TRUE(event);
        EXPECT_EQ(event->type(), b.type) << int(b.button);
    }
    EXPECT_FALSE(Platform::X11EventTranslation::translate(6, 0, 0, us.get())); // motion
    // The way back, from flags to X state: command becomes the Control bit and shift the Shift
    // bit, while alphaShift must add nothing, since the comparison is exact.
    EXPECT_EQ(Platform::X11EventTranslation::modifiersOf(EventFlag::command | EventFlag::shift |
                                                         EventFlag::alphaShift),
              L::controlMask | L::shiftMask);
}

} // namespace
