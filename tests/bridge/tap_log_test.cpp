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
    log.addOurKey();
    EXPECT_FALSE(log.holdsFrom(6));
    EXPECT_TRUE(log.holdsFrom(7));
    EXPECT_EQ(log.from(1).size(), 5u);
    EXPECT_EQ(log.from(1).front().number, 7u);
    EXPECT_EQ(log.next(), 12u);

    // A work queue that is stuck keeps the log from growing without end.
    TapLog stuck;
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
    EXPECT_EQ(log.echoes(), 2u);
    EXPECT_EQ(log.lastEcho(), 3u);
}

} // namespace
