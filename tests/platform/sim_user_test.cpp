/*
 * Acts as a user on the simulated desktop, clicking, typing, switching applications and copying,
 * then checks the resulting text, focus and input events. The fixture sets up two applications
 * with one element each and a listen-only tap that records events in seen. Tests that inspect
 * events run the loop first, then clear the record so that only the typing is left in it.
 */
#include "platform/sim/sim_platform.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

struct SimUserTest : ::testing::Test {
    SimPlatform sim;
    std::vector<Event> seen;
    std::unique_ptr<EventTapHandle> tap;
    SimElementId first = 0, second = 0;

    void SetUp() override {
        sim.desktop.addApplication(1, "a");
        sim.desktop.addApplication(2, "b");
        first = sim.desktop.addElement(sim.desktop.addWindow(1), {});
        second = sim.desktop.addElement(sim.desktop.addWindow(2), {});
        // The inverted zero mask has every bit set, so no event type is filtered out. Members are
        // destroyed in reverse order, so the tap handle goes before the vector its callback fills
        // and before the platform.
        tap = sim.desktop.createListenOnlyTap(~EventMask{0},
                                              [&](const Event& e) { seen.push_back(e); });
    }
};

} // namespace

TEST_F(SimUserTest, ShiftedCharacterIsAShiftPressAroundTheKey) {
    sim.user.click(first);
    sim.loop.runUntilIdle();
    // Drops what the click produced; the counts below would otherwise include it.
    seen.clear();
    sim.user.type("A");
    sim.loop.runUntilIdle();
    // The four events are shift pressed, key down, key up and shift released, the last leaving no
    // flags set.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].type(), EventType::flagsChanged);
    EXPECT_EQ(seen[0].flags(), EventFlag::shift);
    EXPECT_EQ(seen[1].type(), EventType::keyDown);
    EXPECT_EQ(seen[1].flags(), EventFlag::shift);
    EXPECT_EQ(seen[2].type(), EventType::keyUp);
    EXPECT_EQ(seen[3].flags(), EventFlag::none);
    EXPECT_EQ(sim.desktop.text(first), "A");
}

TEST_F(SimUserTest, TypingFollowsTheSelectedLayout) {
    sim.desktop.selectInputSource("Dvorak");
    sim.user.click(first);
    sim.loop.runUntilIdle();
    seen.clear();
    sim.user.type("v");
    sim.loop.runUntilIdle();
    // Dvorak has v on key 47 without a modifier, so there is just a press and a release.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].keyCode(), 47);
    EXPECT_EQ(sim.desktop.text(first), "v");
}

TEST_F(SimUserTest, ClickingMovesFocusAcrossApplications) {
    sim.user.click(first);
    sim.user.type("x");
    sim.user.click(second);
    sim.user.type("y");
    EXPECT_EQ(sim.desktop.text(first), "x");
    EXPECT_EQ(sim.desktop.text(second), "y");
    EXPECT_EQ(sim.desktop.frontmostApplication()->processID, 2);
    // Switching applications involves no click, so the z can only land in the first element if its
    // window remembered the focus.
    sim.user.switchTo(1);
    sim.user.type("z");
    EXPECT_EQ(sim.desktop.text(first), "xz"); // the key window kept its focus
}

TEST_F(SimUserTest, CopyReplacesThePasteboard) {
    auto count = sim.pasteboard.currentChangeCount();
    sim.user.copyText("hello");
    EXPECT_EQ(sim.pasteboard.plainText(), "hello");
    // One copy moves the count by exactly one.
    EXPECT_EQ(sim.pasteboard.currentChangeCount(), count + 1);
}
