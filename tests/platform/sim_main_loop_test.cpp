/*
 * Drives the simulated main loop by hand and checks when it runs posted tasks, cross-thread calls,
 * timers and signal handlers. Each test pairs a loop with its own SimClock; advance moves that
 * clock and fires the timers that fall due on the way. Work that is posted or delivered stays
 * queued until the test runs the loop.
 */
#include "platform/sim/sim_main_loop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Platform;
using namespace std::chrono_literals;

TEST(SimMainLoop, PostedTasksRunInOrderOnlyWhenTheLoopRuns) {
    SimClock clock;
    SimMainLoop loop(clock);
    std::vector<int> order;
    // The first task posts a third behind the second, which is already queued, giving 1, 2, 3. The
    // count of 3 returned below therefore includes a task that was added during the run.
    loop.post([&] {
        order.push_back(1);
        loop.post([&] { order.push_back(3); });
    });
    loop.post([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(loop.runUntilIdle(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(SimMainLoop, CallSyncRunsOnTheMainThreadAndWaits) {
    SimClock clock;
    SimMainLoop loop(clock);
    bool ranOnMain = false;
    bool returned = false;
    // The work runs off the main thread while this thread serves the loop; without that, callSync
    // would have nobody to run its task.
    loop.runWhile([&] {
        EXPECT_FALSE(loop.isMainThread());
        returned = loop.callSync([&] { ranOnMain = loop.isMainThread(); });
        EXPECT_TRUE(ranOnMain); // the task finished before callSync returned
    });
    EXPECT_TRUE(returned);
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(loop.isMainThread());
}

TEST(SimMainLoop, CallSyncAfterShutdownFailsInsteadOfHanging) {
    SimClock clock;
    SimMainLoop loop(clock);
    // The loop is shut down before the other thread starts, so callSync has to report false
    // without running its task, or the join would never return.
    loop.shutdown();
    bool ran = false;
    std::thread other([&] { EXPECT_FALSE(loop.callSync([&] { ran = true; })); });
    other.join();
    EXPECT_FALSE(ran);
}

TEST(SimMainLoop, RunWhileRethrowsTheWorkersException) {
    SimClock clock;
    SimMainLoop loop(clock);
    EXPECT_THROW(loop.runWhile([] { throw std::runtime_error("boom"); }), std::runtime_error);
}

TEST(SimMainLoop, TerminateFromATaskEndsRun) {
    SimClock clock;
    SimMainLoop loop(clock);
    int after = 0;
    loop.post([&] { loop.terminate(); });
    EXPECT_FALSE(loop.hasPendingTerminate());
    // Termination is handled as a queued task: run returns, and the request is used up rather than
    // left to end a later run.
    loop.run();
    EXPECT_FALSE(loop.hasPendingTerminate());
    // The loop is still usable after terminate, and this task waits for runUntilIdle.
    loop.post([&] { ++after; });
    EXPECT_EQ(after, 0);
    loop.runUntilIdle();
    EXPECT_EQ(after, 1);
}

TEST(SimMainLoop, RepeatingTimerFiresInVirtualTimeUntilCancelled) {
    SimClock clock;
    SimMainLoop loop(clock);
    std::vector<std::chrono::microseconds> fired;
    auto timer = loop.addRepeatingTimer(1000ms, [&] { fired.push_back(clock.now()); });
    // The callbacks read the clock at each due time, yet it ends on the full 3500 ms and not on
    // the last firing.
    loop.advance(3500ms);
    EXPECT_EQ(fired, (std::vector<std::chrono::microseconds>{1000ms, 2000ms, 3000ms}));
    EXPECT_EQ(clock.now(), 3500ms);
    // Without the cancel, the next 5000 ms would add five firings, at 4000 through 8000 ms.
    timer.cancel();
    loop.advance(5000ms);
    EXPECT_EQ(fired.size(), 3u);
}

TEST(SimMainLoop, TimersInterleaveByDueTime) {
    SimClock clock;
    SimMainLoop loop(clock);
    std::string order;
    auto a = loop.addRepeatingTimer(300ms, [&] { order += 'a'; });
    auto b = loop.addRepeatingTimer(250ms, [&] { order += 'b'; });
    // The next firings would come at 900 ms for 'a' and 1000 ms for 'b', both past the end.
    loop.advance(800ms);
    EXPECT_EQ(order, "babab"); // 250 300 500 600 750
}

TEST(SimMainLoop, SignalHandlersRunOnTheLoopUntilDropped) {
    SimClock clock;
    SimMainLoop loop(clock);
    std::string heard;
    auto hup = loop.onSignal(SIGHUP, [&] { heard += 'h'; });
    auto term = loop.onSignal(SIGTERM, [&] { heard += 't'; });
    loop.deliverSignal(SIGHUP);
    EXPECT_EQ(heard, ""); // not in the signal handler's context: on the loop
    loop.runUntilIdle();
    EXPECT_EQ(heard, "h");
    // Cancelling affects this handler alone: the second SIGHUP adds nothing, while SIGTERM still
    // adds its 't'.
    hup.cancel();
    loop.deliverSignal(SIGHUP);
    loop.deliverSignal(SIGTERM);
    loop.runUntilIdle();
    EXPECT_EQ(heard, "ht");
}
