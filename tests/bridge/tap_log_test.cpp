/*
 * Checks a numbered log of key events: the user's input, the program's own keys that came back or
 * were dropped, and its pastes. Numbers start at 1 and follow the order of arrival. Old entries
 * leave through keepFrom or when capacity is reached, without renumbering the rest. Questions
 * about what followed an entry get no answer once part of that stretch is gone.
 */
#include "bridge/tap_log.h"

#include <gtest/gtest.h>

namespace {

using Bridge::TapLog;

TEST(TapLog, KeepsWhatTheWorkQueueMayStillReadAndNoMore) {
    TapLog log;
    for (int i = 0; i < 10; ++i)
        log.addOurKey();
    EXPECT_TRUE(log.holdsFrom(1));
    // The work queue reached event 6: an expansion reads from 7 on.
    log.keepFrom(7);
    // Adding an entry before checking means the test does not depend on whether keepFrom trims at
    // once or at the next add.
    log.addOurKey();
    EXPECT_FALSE(log.holdsFrom(6));
    EXPECT_TRUE(log.holdsFrom(7));
    // Entries 7 to 11 are left. Asking from 1 returns what is still held, starting at 7, and the
    // next number is 12.
    EXPECT_EQ(log.from(1).size(), 5u);
    EXPECT_EQ(log.from(1).front().number, 7u);
    EXPECT_EQ(log.next(), 12u);

    // A work queue that is stuck keeps the log from growing without end.
    TapLog stuck;
    // Three entries too many push out numbers 1 to 3, leaving 4 as the oldest.
    for (std::size_t i = 0; i < TapLog::capacity + 3; ++i)
        stuck.addOurKey();
    EXPECT_FALSE(stuck.holdsFrom(3));
    EXPECT_TRUE(stuck.holdsFrom(4));
    EXPECT_EQ(stuck.from(1).size(), TapLog::capacity);
}

TEST(TapLog, CountsOurKeysThatCameBackOrWereDropped) {
    TapLog log;
    log.addUser(Core::InputEvent::character("a"));
    log.addOurKey();
    log.addOurKeyDropped();
    log.addOurPaste(); // an application taking our text is no key of ours
    log.addUser(Core::InputEvent::character("b"));
    // Of entries 1 to 5, only 2 and 3 are echoes; the paste at 4 changes neither the count nor the
    // last number.
    EXPECT_EQ(log.echoes(), 2u);
    EXPECT_EQ(log.lastEcho(), 3u);
}

TEST(TapLog, TellsTheUsersCharactersAfterAnEntryOnlyWhenNothingElseCame) {
    using Core::InputEvent;
    enum class Next { a, b, ourKey, ourPaste, backspace, caret };
    struct Case {
        const char* name;
        std::vector<Next> after;
        std::optional<std::string> characters;
    };
    // An empty string means that nothing followed, whereas nullopt means that the text after the
    // entry cannot be told from characters alone.
    const Case cases[] = {
        {"nothing after", {}, ""},
        {"characters", {Next::a, Next::b}, "ab"},
        {"a key of ours among them", {Next::a, Next::ourKey, Next::b}, std::nullopt},
        {"a paste taken", {Next::ourPaste, Next::a}, std::nullopt},
        {"a Backspace", {Next::a, Next::backspace}, std::nullopt},
        {"a key that may move the caret", {Next::caret, Next::a}, std::nullopt},
    };
    for (const Case& c : cases) {
        TapLog log;
        log.addOurKey(); // before the entry: no matter
        const std::uint64_t trigger = log.addUser(InputEvent::character(";"));
        for (Next n : c.after) {
            switch (n) {
            case Next::a:
                log.addUser(InputEvent::character("a"));
                break;
            case Next::b:
                log.addUser(InputEvent::character("b"));
                break;
            case Next::ourKey:
                log.addOurKey();
                break;
            case Next::ourPaste:
                log.addOurPaste();
                break;
            case Next::backspace:
                log.addUser(InputEvent::backspace());
                break;
            case Next::caret:
                log.addUser(InputEvent::reset());
                break;
            }
        }
        EXPECT_EQ(log.charactersAfter(trigger), c.characters) << c.name;
    }

    // What came after the entry is no longer all kept.
    TapLog log;
    const std::uint64_t trigger = log.addUser(InputEvent::character(";"));
    log.addUser(InputEvent::character("a"));
    // The trigger is 1 and "a" is 2, so keeping from 3 drops "a". Answering "b" would hide the
    // gap, hence nullopt.
    log.keepFrom(trigger + 2);
    log.addUser(InputEvent::character("b"));
    EXPECT_EQ(log.charactersAfter(trigger), std::nullopt);
}

} // namespace
