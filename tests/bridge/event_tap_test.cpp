/*
 * Drives an EventTap on a simulated desktop and checks which InputEvents reach its onEvent
 * callback. Simulated input is queued, so nothing is heard until the loop runs; the tests use that
 * gap to stop, break or destroy the tap while events are still on their way. They also cover the
 * tap's life: the permission it needs to start, its recovery after a timeout, and its replacement
 * when it dies.
 */
#include "bridge/event_tap.h"
#include "bridge/synthetic_events.h"

#include "tests/platform/desktop_fixture.h"

using namespace Bridge;
using namespace Platform;
using Core::InputEvent;

namespace {

// The translator is declared before the tap that refers to it, so it is destroyed after the tap.
struct EventTapTest : DesktopFixture {
    KeyTranslator translator{desktop};
    EventTap tap{desktop, translator};
    std::vector<InputEvent> events;

    void SetUp() override {
        DesktopFixture::SetUp();
        tap.onEvent = [&](const InputEvent& e) { events.push_back(e); };
    }

    // Delivers what is queued, then hands over the collected events and leaves the list empty, so
    // each check sees only what came since the last drain.
    std::vector<InputEvent> drain() {
        sim.loop.runUntilIdle();
        return std::exchange(events, {});
    }
};

} // namespace

// A refused start leaves the tap stopped, and it can be started once the permission is there. The
// second successful start must not add another tap, hence the count of one.
TEST_F(EventTapTest, StartsOnceAndOnlyWithPermission) {
    desktop.setInputMonitoringGranted(false);
    EXPECT_FALSE(tap.start());
    EXPECT_FALSE(tap.isRunning());
    desktop.setInputMonitoringGranted(true);
    EXPECT_TRUE(tap.start());
    EXPECT_TRUE(tap.start());
    EXPECT_TRUE(tap.isRunning());
    EXPECT_EQ(desktop.tapCount(), 1u);
}

TEST_F(EventTapTest, UserTypingBecomesInputEvents) {
    ASSERT_TRUE(tap.start());
    sim.user.type("Ab");
    sim.user.pressBackspace();
    sim.user.press(KeyCode::leftArrow);
    EXPECT_EQ(drain(),
              (std::vector<InputEvent>{InputEvent::character("A"), InputEvent::character("b"),
                                       InputEvent::backspace(), InputEvent::reset()}));
    EXPECT_EQ(desktop.text(field), "A"); // the arrow typed nothing, Backspace erased "b"
}

// Events that may move the caret or change the text unseen must reset what is known of the typing.
TEST_F(EventTapTest, ShortcutsAndClicksReset) {
    ASSERT_TRUE(tap.start());
    sim.user.press(KeyCode::c, EventFlag::command); // Command down, C, Command up
    // Two resets, not three: Command going down gives one and C with Command held gives the other.
    // Command coming up leaves no modifier and gives nothing.
    EXPECT_EQ(drain(), (std::vector<InputEvent>{InputEvent::reset(), InputEvent::reset()}));
    sim.user.tapModifier(EventFlag::shift);
    EXPECT_TRUE(drain().empty());
    sim.user.click(notes);
    EXPECT_EQ(drain(), (std::vector<InputEvent>{InputEvent::reset()}));
}

// Events are told apart by the tag in their source user data. Without that check the tap would
// take the program's own typing for the user's.
TEST_F(EventTapTest, OurOwnEventsAreIgnoredAnotherProgramsAreNot) {
    ASSERT_TRUE(tap.start());
    SyntheticEvents::typeText(desktop, sim.clock, "xyz");
    SyntheticEvents::postBackspaces(desktop, sim.clock, 2);
    EXPECT_TRUE(drain().empty());
    // Three characters typed and two erased: the events did reach the field, so the silence above
    // comes from the filter and not from lost events.
    EXPECT_EQ(desktop.text(field), "x");

    auto foreign = Event::keyboard(KeyCode::a, true);
    // One off from our tag, so a foreign event that carries user data of its own still counts as
    // typing.
    foreign.setIntegerField(EventField::eventSourceUserData, SyntheticEvents::magicTag() + 1);
    desktop.deliverFromOtherProgram(foreign);
    EXPECT_EQ(drain(), (std::vector<InputEvent>{InputEvent::character("a")}));
}

// Keys may have been missed while the tap was off, so the listener gets a reset before typing goes
// on.
TEST_F(EventTapTest, TimedOutTapIsReenabledWithAReset) {
    ASSERT_TRUE(tap.start());
    desktop.timeOutTaps();
    EXPECT_EQ(drain(), (std::vector<InputEvent>{InputEvent::reset()}));
    EXPECT_TRUE(tap.isRunning());
    sim.user.type("k");
    EXPECT_EQ(drain(), (std::vector<InputEvent>{InputEvent::character("k")}));
}

// A broken tap cannot be switched on again. With the permission a new one replaces it; without it,
// isRunning must turn false. The reset comes in both cases.
TEST_F(EventTapTest, DeadTapIsMadeAnewOrReportsNotRunning) {
    for (const bool canCreate : {true, false}) {
        // A fresh tap for each pass: its destructor removes it, so the counts below start from
        // zero. The fixture's own tap is not started here.
        EventTap dying{desktop, translator};
        std::vector<InputEvent> got;
        dying.onEvent = [&](const InputEvent& e) { got.push_back(e); };
        desktop.setInputMonitoringGranted(true);
        ASSERT_TRUE(dying.start());
        // Changed after the start, so that only the attempt to make a new tap meets the missing
        // permission.
        desktop.setInputMonitoringGranted(canCreate);
        desktop.breakTaps();
        sim.loop.runUntilIdle();
        EXPECT_EQ(got, (std::vector<InputEvent>{InputEvent::reset()})) << canCreate;
        EXPECT_EQ(dying.isRunning(), canCreate);
        EXPECT_EQ(desktop.tapCount(), canCreate ? 1u : 0u); // the dead one is gone
        if (!canCreate) continue;
        got.clear();
        // Typing proves that the replacement delivers events and is not merely counted.
        sim.user.type("k");
        sim.loop.runUntilIdle();
        EXPECT_EQ(got, (std::vector<InputEvent>{InputEvent::character("k")}));
    }
}

TEST_F(EventTapTest, CharactersFollowTheCurrentLayout) {
    ASSERT_TRUE(tap.start());
    desktop.selectInputSource("Dvorak");
    // Handles whatever the change of layout has queued before the key is pressed.
    sim.loop.runUntilIdle();
    sim.user.press(47);
    EXPECT_EQ(drain(), (std::vector<InputEvent>{InputEvent::character("v")}));
}

// The "a" is already queued when the tap stops and must not come out, not even after the restart.
// A second stop does nothing.
TEST_F(EventTapTest, StopEndsDeliveryEvenOfQueuedEvents) {
    ASSERT_TRUE(tap.start());
    sim.user.type("a");
    tap.stop();
    tap.stop();
    EXPECT_TRUE(drain().empty());
    EXPECT_FALSE(tap.isRunning());
    EXPECT_EQ(desktop.tapCount(), 0u);
    EXPECT_TRUE(tap.start());
    sim.user.type("b");
    EXPECT_EQ(drain(), (std::vector<InputEvent>{InputEvent::character("b")}));
}

// Both a key and a timeout are pending when the tap is destroyed. Neither may reach the callback,
// which would run on a dead object.
TEST_F(EventTapTest, DestroyedTapIsNeverCalledBack) {
    auto owned = std::make_unique<EventTap>(desktop, translator);
    int calls = 0;
    owned->onEvent = [&](const InputEvent&) { ++calls; };
    ASSERT_TRUE(owned->start());
    sim.user.type("a");
    desktop.timeOutTaps();
    owned.reset();
    sim.loop.runUntilIdle();
    EXPECT_EQ(calls, 0);
}

TEST_F(EventTapTest, WithoutCallbackEventsAreDropped) {
    // Takes away the callback that SetUp installed.
    tap.onEvent = nullptr;
    ASSERT_TRUE(tap.start());
    sim.user.type("a");
    desktop.timeOutTaps();
    sim.loop.runUntilIdle();
    // Nothing heard meanwhile is kept for a callback set later, and the timed-out tap listens
    // again all the same.
    tap.onEvent = [&](const InputEvent& e) { events.push_back(e); };
    sim.user.type("b");
    EXPECT_EQ(drain(), (std::vector<InputEvent>{InputEvent::character("b")}));
}
