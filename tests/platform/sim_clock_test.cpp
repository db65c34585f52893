/*
 * Checks that the simulated clock moves only when slept on and runs the actions that fall due on
 * the way.
 */
#include "platform/sim/sim_clock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Platform;
using namespace std::chrono_literals;

TEST(SimClock, SleepingMovesVirtualTimeOnly) {
    SimClock clock;
    clock.sleepFor(5ms);
    clock.sleepFor(-3ms);
    EXPECT_EQ(clock.now(), 5ms);
}

// Sleeping to 25 ms runs the actions at 10 and 20. The next 5 ms ends exactly at 30, and an action
// due at that very moment must run.
TEST(SimClock, ScheduledActionsRunInTimeOrderAtTheirTime) {
    SimClock clock;
    std::vector<std::pair<int, std::chrono::microseconds>> seen;
    clock.at(30ms, [&] { seen.push_back({3, clock.now()}); });
    clock.at(10ms, [&] { seen.push_back({1, clock.now()}); });
    clock.at(20ms, [&] { seen.push_back({2, clock.now()}); });
    clock.sleepFor(25ms);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(1, std::chrono::microseconds(10ms)));
    EXPECT_EQ(seen[1], std::make_pair(2, std::chrono::microseconds(20ms)));
    EXPECT_EQ(clock.now(), 25ms);
    clock.sleepFor(5ms);
    EXPECT_EQ(seen.size(), 3u);
}

// The outer action starts at 1 ms, sleeps to 2 and schedules another for 3, still within the sleep
// to 10. The nested sleep must not be added on top, so the end is 10 ms, not 11.
TEST(SimClock, AnActionMaySleepOrScheduleMore) {
    SimClock clock;
    int ran = 0;
    clock.at(1ms, [&] {
        clock.sleepFor(1ms);
        clock.at(3ms, [&] { ++ran; });
        ++ran;
    });
    clock.sleepFor(10ms);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(clock.now(), 10ms);
}
