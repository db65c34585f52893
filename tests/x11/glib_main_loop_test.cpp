/*
 * Checks how the GLib main loop serves other threads and its own: posted tasks, synchronous calls,
 * timers, descriptor watches and signals. Each test builds a loop of its own and turns it on the
 * test's thread, either with run(), which needs a terminate() to return, or with the helpers
 * runUntil and runFor. Threads started by a test are joined before the test's thread checks the
 * results.
 */
#include "platform/glib/glib_main_loop.h"
#include "tests/x11/x11_test_support.h"

#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace X11Test;

TEST(GLibMainLoop, PostedTasksRunInOrderOnTheMainThread) {
    Platform::GLibMainLoop loop;
    std::vector<int> ran;
    bool allOnMain = true;
    std::thread poster([&] {
        for (int i = 0; i < 200; ++i)
            loop.post([&, i] {
                // No lock is needed for these two: the tasks write them on the thread that runs
                // the loop, which is also the one that reads them after run().
                allOnMain = allOnMain && loop.isMainThread();
                ran.push_back(i);
                // Stopping from the last task relies on the order under test: if 199 ran early,
                // the size check below would see fewer than 200.
                if (i == 199) loop.terminate();
            });
    });
    loop.run();
    poster.join();
    ASSERT_EQ(ran.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(allOnMain);
}

TEST(GLibMainLoop, CallSyncWaitsForTheTaskOnTheMainLoop) {
    Platform::GLibMainLoop loop;
    std::atomic<int> result{0};
    bool onMain = false;
    std::thread worker([&] {
        const bool ran = loop.callSync([&] {
            onMain = loop.isMainThread();
            result = 42;
        });
        EXPECT_TRUE(ran);
        EXPECT_EQ(result.load(), 42); // already done when callSync returns
        loop.terminate();
    });
    loop.run();
    worker.join();
    EXPECT_TRUE(onMain);
}

TEST(GLibMainLoop, OnceTheLoopHasStoppedCallSyncFailsAndTheTaskNeverRuns) {
    Platform::GLibMainLoop loop;
    loop.terminate();
    // If an early terminate() were forgotten, the test would hang here.
    loop.run(); // returns at once: terminate came first
    // run() had started and ended: nobody serves a caller any more.
    loop.post([&] { loop.terminate(); });
    loop.run();
    std::atomic<bool> ran{false};
    bool result = true;
    // Nothing turns the loop while the worker calls, so a callSync that waited for it would block
    // the join for good.
    std::thread worker([&] { result = loop.callSync([&] { ran = true; }); });
    worker.join();
    EXPECT_FALSE(result);
    // Turns the loop once more, so that a task left in the queue would show itself.
    runFor(loop, 50ms);
    EXPECT_FALSE(ran);
}

TEST(GLibMainLoop, ACallerWaitingWhenTheLoopStopsIsReleasedAndItsTaskDropped) {
    Platform::GLibMainLoop loop;
    std::atomic<bool> ran{false};
    std::atomic<bool> result{true};
    std::thread worker;
    loop.post([&] {
        // Started from inside a task, so the loop is busy until terminate() and cannot serve the
        // call before it stops.
        worker = std::thread([&] { result = loop.callSync([&] { ran = true; }); });
        // Give the worker time to queue its task, then stop before serving it.
        std::this_thread::sleep_for(50ms);
        loop.terminate();
    });
    loop.run();
    worker.join();
    EXPECT_FALSE(result);
    runFor(loop, 50ms);
    EXPECT_FALSE(ran);
}

TEST(GLibMainLoop, TimersAndConnectionWatchesRunUntilDropped) {
    Platform::GLibMainLoop loop;
    int ticks = 0, once = 0, readable = 0;
    auto timer = loop.addRepeatingTimer(5ms, [&] { ++ticks; });
    auto timeout = loop.addTimeout(5ms, [&] { ++once; });
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    auto watch = loop.watchConnection(
        fds[0], [] { return false; },
        [&] {
            char c;
            // Takes the byte out of the pipe, which would otherwise stay readable.
            if (read(fds[0], &c, 1) == 1) ++readable;
        });
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_TRUE(runUntil(loop, [&] { return ticks >= 3 && readable == 1; }));
    EXPECT_EQ(once, 1);
    timer.cancel();
    watch.cancel();
    const int before = ticks;
    // This byte stays in the pipe: a watch still alive would read it and make readable 2.
    ASSERT_EQ(write(fds[1], "y", 1), 1);
    runFor(loop, 50ms);
    EXPECT_EQ(ticks, before);
    EXPECT_EQ(readable, 1);
    EXPECT_EQ(once, 1);
    close(fds[0]);
    close(fds[1]);
}

TEST(GLibMainLoop, ASignalRunsItsHandlerOnTheLoop) {
    Platform::GLibMainLoop loop;
    int heard = 0;
    // Must be in place before the signal is sent, as the default action of SIGUSR2 ends the
    // process.
    auto handler = loop.onSignal(SIGUSR2, [&] { ++heard; });
    ASSERT_EQ(::kill(::getpid(), SIGUSR2), 0);
    EXPECT_TRUE(runUntil(loop, [&] { return heard == 1; }));
}

} // namespace
