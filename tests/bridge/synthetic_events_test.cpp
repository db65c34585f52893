/*
 * Checks the keyboard events the program posts itself: the tag that marks them, Backspaces, typed
 * text, paste shortcuts and the spacing between presses. The simulated desktop both records events
 * and applies them to the field, so tests can compare the event list as well as the resulting
 * text. A press is a key down and a key up, followed by whatever is left of its pause. Time comes
 * from a simulated clock, which is why durations are compared exactly.
 */
#include "bridge/synthetic_events.h"

#include "tests/platform/desktop_fixture.h"

using namespace Bridge;
using namespace Platform;
using namespace std::chrono_literals;

namespace {
struct SyntheticEventsTest : DesktopFixture {};
} // namespace

TEST(SyntheticEventsTag, IsPositiveAndFixedForTheRun) {
    EXPECT_GT(SyntheticEvents::magicTag(), 0);
    EXPECT_EQ(SyntheticEvents::magicTag(), SyntheticEvents::magicTag());
}

TEST(SyntheticEventsTag, OnlyOurTagCounts) {
    Event event = Event::keyboard(0, true);
    EXPECT_FALSE(SyntheticEvents::isSynthetic(event));
    // XOR with 1 flips just the lowest bit, giving a nonzero value next to the real tag. The whole
    // tag has to match, not merely be present.
    event.setIntegerField(EventField::eventSourceUserData, SyntheticEvents::magicTag() ^ 1);
    EXPECT_FALSE(SyntheticEvents::isSynthetic(event));
    event.setIntegerField(EventField::eventSourceUserData, SyntheticEvents::magicTag());
    EXPECT_TRUE(SyntheticEvents::isSynthetic(event));
}

TEST_F(SyntheticEventsTest, BackspacesArePlainTaggedAndPaced) {
    struct Case {
        std::int64_t count;
        std::string after;
    };
    // A negative count behaves like zero: nothing is deleted, posted or waited for.
    const Case cases[] = {{-1, "abc;d"}, {0, "abc;d"}, {1, "abc;"}, {2, "abc"}};
    for (const auto& c : cases) {
        desktop.setText(field, "abc;d");
        // The desktop keeps its record across cases, so without clearing it the event count below
        // would include the previous case.
        desktop.clearPostedEvents();
        auto start = sim.clock.now();
        SyntheticEvents::postBackspaces(desktop, sim.clock, c.count);
        EXPECT_EQ(desktop.text(field), c.after) << c.count;
        auto presses = std::max<std::int64_t>(c.count, 0);
        EXPECT_EQ(sim.clock.now() - start, presses * SyntheticEvents::keyPressPause) << c.count;
        auto posted = desktop.postedEvents();
        // A count of 2 gives four events: down, up, down, up. That is why even indexes below are
        // key downs.
        ASSERT_EQ(posted.size(), static_cast<std::size_t>(2 * presses));
        for (std::size_t i = 0; i < posted.size(); ++i) {
            EXPECT_EQ(posted[i].type(), i % 2 == 0 ? EventType::keyDown : EventType::keyUp);
            EXPECT_EQ(posted[i].keyCode(), Platform::KeyCode::backspace);
            // Modifiers must stay clear, since a combination such as Option+Backspace deletes more
            // than one character.
            EXPECT_EQ(posted[i].flags(), EventFlag::none);
            EXPECT_TRUE(SyntheticEvents::isSynthetic(posted[i]));
        }
    }
}

TEST_F(SyntheticEventsTest, TypedCharacterTravelsWholeInOnePress) {
    // An "e" and a combining accent, two code points that make up one visible character.
    const std::string decomposed = "e\xCC\x81";
    SyntheticEvents::typeText(desktop, sim.clock, "a😀" + decomposed);
    EXPECT_EQ(desktop.text(field), "a😀" + decomposed);
    auto posted = desktop.postedEvents();
    // Three visible characters make three presses and so six events: 0 and 1 for "a", 2 and 3 for
    // the emoji, 4 and 5 for the accented letter.
    ASSERT_EQ(posted.size(), 6u);
    EXPECT_EQ(posted[2].unicodeString(), u"😀");
    EXPECT_EQ(posted[3].unicodeString(), u"😀"); // key up carries it too
    EXPECT_EQ(posted[4].unicodeString(), u"e\u0301");
    for (const auto& e : posted) {
        // The key code is 0 for each character, so the text travels in the Unicode string alone.
        EXPECT_EQ(e.keyCode(), 0);
        EXPECT_EQ(e.flags(), EventFlag::none);
        EXPECT_TRUE(SyntheticEvents::isSynthetic(e));
    }
    EXPECT_EQ(sim.clock.now(), 3 * SyntheticEvents::keyPressPause);
}

TEST_F(SyntheticEventsTest, PasteIsCommandPlusTheGivenKey) {
    sim.pasteboard.copyText("clip");
    // Under Dvorak, key 47 types "v", so the desktop takes Command with that key as a paste.
    desktop.selectInputSource("Dvorak");
    SyntheticEvents::postPaste(desktop, sim.clock, 47);
    EXPECT_EQ(desktop.text(field), "clip");
    auto posted = desktop.postedEvents();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].flags(), EventFlag::command);
    EXPECT_EQ(posted[0].keyCode(), 47);
    EXPECT_TRUE(SyntheticEvents::isSynthetic(posted[1]));
    EXPECT_EQ(sim.clock.now(), SyntheticEvents::keyPressPause);
}

TEST_F(SyntheticEventsTest, EachPasteShortcutPostsItsKeyAndModifiers) {
    struct Case {
        Core::PasteShortcut shortcut;
        std::uint16_t keyCode;
        EventFlags flags;
    };
    // The two V shortcuts use the key passed in, while Shift+Insert ignores the 47 and has a key
    // of its own. Ctrl in the shortcut names is posted as the Command flag.
    const Case cases[] = {
        {Core::PasteShortcut::ctrlV, 47, EventFlag::command},
        {Core::PasteShortcut::ctrlShiftV, 47, EventFlag::command | EventFlag::shift},
        {Core::PasteShortcut::shiftInsert, KeyCode::insert, EventFlag::shift},
    };
    for (const Case& c : cases) {
        desktop.clearPostedEvents();
        // 47 types "v" in the layout: the V of Ctrl+V and Ctrl+Shift+V follows it.
        SyntheticEvents::postPaste(desktop, sim.clock, PasteKeys::of(c.shortcut, 47));
        auto posted = desktop.postedEvents();
        ASSERT_EQ(posted.size(), 2u) << Core::rawValue(c.shortcut);
        for (const auto& e : posted) {
            EXPECT_EQ(e.keyCode(), c.keyCode) << Core::rawValue(c.shortcut);
            EXPECT_EQ(e.flags(), c.flags) << Core::rawValue(c.shortcut);
        }
    }
}

TEST_F(SyntheticEventsTest, RefusedEventsAreSkippedButStillPaced) {
    desktop.setAccessibilityTrusted(false);
    SyntheticEvents::typeText(desktop, sim.clock, "ab");
    SyntheticEvents::postBackspaces(desktop, sim.clock, 1);
    EXPECT_EQ(desktop.text(field), "");
    // Two characters and one Backspace cost three pauses although each post was refused, so timing
    // does not depend on whether events get through.
    EXPECT_EQ(sim.clock.now(), 3 * SyntheticEvents::keyPressPause);
}

// A poster that takes its time, as a real display server does.
struct SlowPoster final : EventPoster {
    SlowPoster(EventPoster& inner, Clock& clock, std::chrono::microseconds cost)
        : inner(inner), clock(clock), cost(cost) {}
    bool post(const Event& event) override {
        // The cost is paid before the event is passed on, and a press pays it twice, once for down
        // and once for up.
        clock.sleepFor(cost);
        return inner.post(event);
    }
    EventPoster& inner;
    Clock& clock;
    std::chrono::microseconds cost;
};

TEST_F(SyntheticEventsTest, PressesStartAPauseApartHoweverLongPostingTakes) {
    struct Case {
        std::chrono::microseconds perEvent; // a press posts two events
        std::chrono::microseconds perPress;
    };
    // At 700 us an event, posting takes 1400 us of the pause and only the rest is slept. At 1500
    // us, posting alone takes 3000 us.
    const Case cases[] = {{0us, SyntheticEvents::keyPressPause},
                          {700us, SyntheticEvents::keyPressPause},
                          {1500us, 3000us}}; // slower than the pause: no pause at all
    for (const auto& c : cases) {
        SlowPoster poster(desktop, sim.clock, c.perEvent);
        desktop.setText(field, "");
        auto start = sim.clock.now();
        SyntheticEvents::typeText(poster, sim.clock, "ab");
        SyntheticEvents::postBackspaces(poster, sim.clock, 1);
        SyntheticEvents::postPaste(poster, sim.clock, Platform::KeyCode::v);
        // Four presses: "a", "b", Backspace and the paste. The total holds across three separate
        // calls because each call waits out the remainder of its own last press.
        EXPECT_EQ(sim.clock.now() - start, 4 * c.perPress) << c.perEvent.count();
    }
}
