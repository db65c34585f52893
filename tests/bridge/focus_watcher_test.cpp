/*
 * Has a FocusWatcher follow one process at a time on a simulated desktop and counts its reports. A
 * successful watch replaces the one before, and a failed one leaves nothing watched. Reports come
 * through the loop, so a stop or the watcher's end must also silence those already queued.
 */
#include "bridge/focus_watcher.h"

#include "tests/platform/desktop_fixture.h"

using namespace Bridge;
using namespace Platform;

namespace {

struct FocusWatcherTest : DesktopFixture {
    FocusWatcher watcher{desktop};
    int changes = 0;
    // Another element in process 200, whose focus can change once that process is watched.
    SimElementId notesSecond = 0;

    void SetUp() override {
        DesktopFixture::SetUp();
        notesSecond = desktop.addElement(desktop.addWindow(200), {});
        watcher.onFocusChanged = [&] { ++changes; };
    }

    // Counts only what the action causes: the count starts from zero, and the loop runs until the
    // queued reports are in.
    int changesAfter(const std::function<void()>& action) {
        changes = 0;
        action();
        sim.loop.runUntilIdle();
        return changes;
    }
};

} // namespace

TEST_F(FocusWatcherTest, ReportsFocusChangesOfTheWatchedProcessOnly) {
    EXPECT_TRUE(watcher.watch(100));
    EXPECT_EQ(watcher.watchedProcessID(), 100);
    EXPECT_EQ(changesAfter([&] { desktop.focus(password); }), 1);
    EXPECT_EQ(changesAfter([&] { desktop.focus(notes); }), 0);
}

// A second subscription would show as two reports for one change.
TEST_F(FocusWatcherTest, WatchingTheSameProcessAgainDoesNotSubscribeTwice) {
    ASSERT_TRUE(watcher.watch(100));
    EXPECT_TRUE(watcher.watch(100));
    EXPECT_EQ(changesAfter([&] { desktop.focus(password); }), 1);
}

// The subscription to process 100 must end with the move, or its changes would still be counted.
TEST_F(FocusWatcherTest, MovesFromOneProcessToAnother) {
    ASSERT_TRUE(watcher.watch(100));
    ASSERT_TRUE(watcher.watch(200));
    EXPECT_EQ(watcher.watchedProcessID(), 200);
    EXPECT_EQ(changesAfter([&] { desktop.focus(password); }), 0);
    EXPECT_EQ(changesAfter([&] { desktop.focus(notesSecond); }), 1);
}

// The earlier watch on process 100 is given up before the new one is known to work, so after the
// failure its changes go unreported too.
TEST_F(FocusWatcherTest, FailureLeavesItIdle) {
    ASSERT_TRUE(watcher.watch(100));
    EXPECT_FALSE(watcher.watch(999));
    EXPECT_EQ(watcher.watchedProcessID(), std::nullopt);
    EXPECT_EQ(changesAfter([&] { desktop.focus(password); }), 0);
}

// Measured on the simulated clock: a process that does not answer may cost at most 200 ms and then
// counts as a failure.
TEST_F(FocusWatcherTest, UnresponsiveProcessFailsWithinTheTimeout) {
    desktop.setApplicationResponsive(200, false);
    auto start = sim.clock.now();
    EXPECT_FALSE(watcher.watch(200));
    EXPECT_LE(sim.clock.now() - start, std::chrono::milliseconds(200));
}

TEST_F(FocusWatcherTest, ExitedProcessCannotBeWatched) {
    desktop.quitApplication(200);
    EXPECT_FALSE(watcher.watch(200));
}

// Stopping a watcher that watches nothing is allowed, and a stopped one can be used again.
TEST_F(FocusWatcherTest, StopEndsReportsAndIsSafeWhenIdle) {
    watcher.stop();
    ASSERT_TRUE(watcher.watch(100));
    desktop.focus(password); // queued before the stop
    watcher.stop();
    EXPECT_EQ(watcher.watchedProcessID(), std::nullopt);
    sim.loop.runUntilIdle();
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(watcher.watch(100)); // and it can watch again
}

// The focus change is queued when the watcher goes out of scope, and running the loop afterwards
// must not call it.
TEST_F(FocusWatcherTest, DestroyedWatcherIsNeverCalledBack) {
    int calls = 0;
    {
        FocusWatcher owned(desktop);
        owned.onFocusChanged = [&] { ++calls; };
        ASSERT_TRUE(owned.watch(100));
        desktop.focus(password);
    }
    sim.loop.runUntilIdle();
    EXPECT_EQ(calls, 0);
}
