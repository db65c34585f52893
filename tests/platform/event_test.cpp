/*
 * Checks the Event value type and its type masks: fields read back as written, and key codes that
 * do not fit are not mistaken for real keys.
 */
#include "platform/event.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(Event, KeyboardEventCarriesItsKeyCodeAndFlags) {
    auto event = Event::keyboard(51, true, EventFlag::option);
    EXPECT_EQ(event.type(), EventType::keyDown);
    EXPECT_EQ(event.keyCode(), 51);
    EXPECT_EQ(event.integerField(EventField::keyboardEventKeycode), 51);
    EXPECT_EQ(event.flags(), EventFlag::option);
    EXPECT_EQ(Event::keyboard(9, false).type(), EventType::keyUp);
}

TEST(Event, UserDataFieldRoundTripsTheFullRange) {
    Event event;
    EXPECT_EQ(event.integerField(EventField::eventSourceUserData), 0);
    event.setIntegerField(EventField::eventSourceUserData, INT64_MAX);
    EXPECT_EQ(event.integerField(EventField::eventSourceUserData), INT64_MAX);
}

// Cutting 0x10033 to 16 bits would give 0x33, which is key 51; 0xFFFF is expected instead. Since
// -1 cut to 16 bits is 0xFFFF anyway, only the first value tells the two behaviours apart.
TEST(Event, OutOfRangeKeyCodeIsNotTruncatedIntoARealKey) {
    Event event;
    event.setIntegerField(EventField::keyboardEventKeycode, 0x10033); // 51 in the low bits
    EXPECT_EQ(event.keyCode(), 0xFFFF);
    event.setIntegerField(EventField::keyboardEventKeycode, -1);
    EXPECT_EQ(event.keyCode(), 0xFFFF);
}

// The constant has bits 1, 3, 10, 12 and 25 set, one for each type joined here. The time-out
// notice has no bit, so a mask cannot ask for it.
TEST(Event, MaskBitsMatchTheTapMask) {
    EventMask mask = eventMaskBit(EventType::keyDown) | eventMaskBit(EventType::flagsChanged) |
                     eventMaskBit(EventType::leftMouseDown) |
                     eventMaskBit(EventType::rightMouseDown) |
                     eventMaskBit(EventType::otherMouseDown);
    EXPECT_EQ(mask, 0x200140Au);
    EXPECT_EQ(eventMaskBit(EventType::tapDisabledByTimeout), 0u);
}
