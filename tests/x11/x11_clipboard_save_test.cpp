// The whole save of the clipboard, off the main loop, against owners that hang, trickle,
// never finish or answer garbage, and against real owners of large contents.
#include "bridge/clipboard_injector.h"
#include "platform/x11/x11_pasteboard.h"
#include "tests/x11/x11_test_support.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace X11Test;
using Platform::SnapshotFailure;
using Platform::SnapshotLimits;

// The largest resident size this process has had, in MiB.
double peakResidentMiB() {
    // Takes the number after the six characters of "VmHWM:", which the kernel gives in kB: 20480
    // becomes 20.0. stod skips the blanks before it and stops at the unit. The mark never falls
    // while the process runs, so a difference of two readings shows only growth beyond the earlier
    // peak. Without such a line the result is 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Filled from two threads: the reader writes snapshot and took, the loop's timer writes
// longestLoopGap. Read it only after the reader is joined.
struct Timed {
    Platform::PasteboardSnapshot snapshot;
    std::chrono::milliseconds took{};
    std::chrono::milliseconds longestLoopGap{};
};

// Runs the snapshot on a thread of its own, as the work queue does, while the main loop
// keeps turning; records the longest time the loop went without running a 5 ms timer.
Timed timedSnapshot(Platform::GLibMainLoop& loop, Platform::X11Pasteboard& pasteboard,
                    const SnapshotLimits& limits) {
    Timed out;
    // A plain bool is enough, because the posted task sets it on the thread that also tests it.
    bool done = false;
    auto last = std::chrono::steady_clock::now();
    auto tick = loop.addRepeatingTimer(5ms, [&] {
        const auto now = std::chrono::steady_clock::now();
        // The gap runs from tick to tick, so it includes the timer's own 5 ms: an idle loop reads
        // about 5, not 0.
        out.longestLoopGap = std::max(
            out.longestLoopGap, std::chrono::duration_cast<std::chrono::milliseconds>(now - last));
        last = now;
    });
    const auto start = std::chrono::steady_clock::now();
    std::thread reader([&] {
        out.snapshot = pasteboard.snapshot(limits);
        out.took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        // Posted last, so snapshot and took are already filled in when done turns true.
        loop.post([&] { done = true; });
    });
    // The 10 s on top let a save that overruns its limit finish and be measured, so that the
    // caller's check reports the real time.
    runUntil(
        loop, [&] { return done; }, limits.time + 10s);
    // The reader writes into out by reference and must have ended before out is returned.
    reader.join();
    return out;
}

class X11ClipboardSaveTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use pasteboard
    // without checking it.
    void SetUp() override {
        pasteboard = Platform::X11Pasteboard::open(loop);
        ASSERT_NE(pasteboard, nullptr);
        dir = temporaryDirectory();
    }

    // Starts an owner and returns once it has printed "ready". The exec makes the owner replace
    // the shell, so the child process is the owner itself. Arguments are joined by spaces without
    // quoting and must be plain words. Each owner gets a numbered file, or the "ready" of an
    // earlier one would be taken for its own. The check is an EXPECT because a fatal assertion
    // cannot be used in a function that returns a value.
    std::unique_ptr<Child> hostile(const std::vector<std::string>& args) {
        std::string command = std::string("exec ") + VANTREL_X11_HOSTILE_OWNER;
        for (const auto& a : args)
            command += " " + a;
        const std::string ready = dir + "/ready-" + std::to_string(++owners);
        auto child =
            std::make_unique<Child>(std::vector<std::string>{"sh", "-c", command + " > " + ready});
        EXPECT_TRUE(runUntil(loop, [&] { return readFile(ready) == "ready\n"; }));
        return child;
    }

    // Declared before pasteboard, which was opened on it, so it is destroyed after it.
    Platform::GLibMainLoop loop;
    std::unique_ptr<Platform::X11Pasteboard> pasteboard;
    std::string dir;
    int owners = 0;
};

TEST_F(X11ClipboardSaveTest, HostileOwnersCostOneBoundAndNeverTheLoop) {
    // One second and 16 MiB: small enough that every owner here runs into a bound or fails by its
    // answer.
    const SnapshotLimits limits{1000ms, std::size_t{16} << 20};
    struct Case {
        std::vector<std::string> owner;
        SnapshotFailure expected;
    };
    const Case cases[] = {
        {{"hung", "40"}, SnapshotFailure::timedOut},  {{"trickle"}, SnapshotFailure::timedOut},
        {{"endless"}, SnapshotFailure::tooLarge},     {{"frozen"}, SnapshotFailure::timedOut},
        {{"malformed"}, SnapshotFailure::unreadable},
    };
    for (const auto& c : cases) {
        auto owner = hostile(c.owner);
        // Noted before the save, to show afterwards that saving did not take the selection away
        // from its owner.
        const auto ownerWindow = clipboardOwner();
        // The peak carries over from owner to owner, so a later one is charged only for going
        // above those before it. The allowance below comes to 5 * 16 + 16 = 96 MiB.
        const double before = peakResidentMiB();
        const auto result = timedSnapshot(loop, *pasteboard, limits);
        std::printf("figure: %s owner: save gave up after %lld ms, main loop held at most %lld ms, "
                    "peak resident +%.1f MiB\n",
                    c.owner[0].c_str(), static_cast<long long>(result.took.count()),
                    static_cast<long long>(result.longestLoopGap.count()),
                    peakResidentMiB() - before);
        EXPECT_EQ(result.snapshot.failure, c.expected) << c.owner[0];
        EXPECT_TRUE(result.snapshot.items.empty()) << c.owner[0];
        // The limit is for the whole save and not for each type: an owner with many hung types
        // also has to end within 1200 ms.
        EXPECT_LE(result.took, limits.time + 200ms) << c.owner[0];
        EXPECT_LT(result.longestLoopGap, 100ms) << c.owner[0];
        // Room for the copies on the way and the sanitizer's quarantine of freed memory.
        EXPECT_LT(peakResidentMiB() - before, 5.0 * static_cast<double>(limits.bytes >> 20) + 16)
            << c.owner[0];
        EXPECT_EQ(clipboardOwner(), ownerWindow) << c.owner[0] << ": the owner keeps its clipboard";
        // Shows that the save ended because of its bounds or the answers, not because the owner
        // had died.
        EXPECT_TRUE(owner->running()) << c.owner[0];
    }
}

// Under the injector's own bounds: silence ends a save with a hung owner (one that answers
// other requests, or not even its list of types) and an owner that goes away ends it at
// once, while one that keeps answering, however slowly, has the whole time limit (as a GTK
// owner busy encoding a large image does: below).
TEST_F(X11ClipboardSaveTest, HungOrVanishedOwnersEndTheSaveEarlyTricklingOnesAtTheLimit) {
    // Taken from the injector and not copied, so the ranges below follow when its limits change.
    const auto limits = Bridge::ClipboardInjector::saveLimits;
    struct Case {
        std::vector<std::string> owner;
        SnapshotFailure expected;
        std::chrono::milliseconds atLeast, atMost;
    };
    // The lower bounds matter as much as the upper ones: they show which limit ended the save.
    // Hung and frozen owners must last about as long as the silence limit, while the trickling one
    // must get past it to the time limit. An owner that vanishes must not cost the silence limit
    // at all.
    const Case cases[] = {
        {{"hung", "40"}, SnapshotFailure::timedOut, limits.silence - 100ms, 1500ms},
        {{"frozen"}, SnapshotFailure::timedOut, limits.silence - 100ms, 1500ms},
        {{"vanish"}, SnapshotFailure::ownerGone, 0ms, 500ms},
        {{"trickle"}, SnapshotFailure::timedOut, limits.time - 100ms, limits.time + 300ms},
    };
    for (const auto& c : cases) {
        auto owner = hostile(c.owner);
        const auto result = timedSnapshot(loop, *pasteboard, limits);
        std::printf("figure: %s owner under the injector's bounds: save ended after %lld ms\n",
                    c.owner[0].c_str(), static_cast<long long>(result.took.count()));
        EXPECT_EQ(result.snapshot.failure, c.expected) << c.owner[0];
        EXPECT_TRUE(result.snapshot.items.empty()) << c.owner[0];
        EXPECT_GE(result.took, c.atLeast) << c.owner[0];
        EXPECT_LE(result.took, c.atMost) << c.owner[0];
        EXPECT_LT(result.longestLoopGap, 100ms) << c.owner[0];
    }
}

TEST_F(X11ClipboardSaveTest, SavedContentsComeBackWithTheirTypeAndFormat) {
    Child owner({"/usr/bin/python3", VANTREL_X11_TEST_DIR "/tk_owner.py", dir + "/tk-ready"});
    ASSERT_TRUE(runUntil(
        loop, [&] { return fileExists(dir + "/tk-ready"); }, 15s));
    // Read as hex text, so that any byte value can be compared as a string. Blocking this thread
    // is fine here, since the owner is another process.
    const auto original =
        shell("xclip -o -selection clipboard -t application/x-numbers | od -An -tx1");
    // Without this, two failed reads would compare equal at the end and the test would pass on
    // nothing.
    ASSERT_FALSE(original.empty());
    const auto result = timedSnapshot(loop, *pasteboard, Bridge::ClipboardInjector::saveLimits);
    ASSERT_FALSE(result.snapshot.failure);
    ASSERT_EQ(result.snapshot.items.size(), 1u);
    // From here on this process takes over the clipboard, with the saved items as its contents.
    pasteboard->clearContents();
    ASSERT_TRUE(pasteboard->writeItems(result.snapshot.items));
    std::string restored;
    // xclip now asks this process, which can answer only while its loop turns. Run on this thread,
    // the shell command would wait for an answer that could not come.
    std::thread reader([&] {
        restored = shell("xclip -o -selection clipboard -t application/x-numbers | od -An -tx1");
    });
    runFor(loop, 1s);
    reader.join();
    EXPECT_EQ(restored, original);
}

TEST_F(X11ClipboardSaveTest, TenMegapixelImageFromGtkFitsTheBounds) {
    // The import is tried first, because the owner script needs that module; the test is skipped,
    // not failed, where it is absent.
    if (shell("/usr/bin/python3 -c 'import gi' 2>/dev/null && echo yes") != "yes\n")
        GTEST_SKIP() << "python3-gi is missing";
    // 3650 by 2740 is 10,001,000 pixels.
    Child owner({"/usr/bin/python3", VANTREL_X11_TEST_DIR "/gtk_image_owner.py", "3650", "2740",
                 dir + "/gtk-ready"});
    ASSERT_TRUE(runUntil(
        loop, [&] { return fileExists(dir + "/gtk-ready"); }, 30s));
    const auto limits = Bridge::ClipboardInjector::saveLimits;
    const auto result = timedSnapshot(loop, *pasteboard, limits);
    // This is the check of the bounds: a save that ran over its time or size would carry a
    // failure.
    ASSERT_FALSE(result.snapshot.failure) << "gave up after " << result.took.count() << " ms";
    ASSERT_EQ(result.snapshot.items.size(), 1u);
    // Adds up all formats of the one item, as the size limit is given for the save and not for a
    // format.
    std::size_t bytes = 0;
    for (const auto& [type, data] : result.snapshot.items[0].representations)
        bytes += data.size();
    std::printf("figure: 10-megapixel GTK image: %zu formats, %.1f MiB, saved in %lld ms "
                "(bounds %lld ms, %zu MiB)\n",
                result.snapshot.items[0].representations.size(), bytes / 1048576.0,
                static_cast<long long>(result.took.count()),
                static_cast<long long>(limits.time.count()), limits.bytes >> 20);
    // The save may take long, but the main loop must keep turning meanwhile, also with contents
    // this large.
    EXPECT_LT(result.longestLoopGap, 100ms);
}

} // namespace
