// Figures of the backend on a real server: how fast our own events come back through the
// tap, and that an idle platform costs no CPU.
#include "platform/key_codes.h"
#include "platform/x11/x11_platform.h"
#include "tests/x11/x11_test_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

using namespace X11Test;
using Platform::Event;

std::chrono::microseconds cpuTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

TEST(X11Figures, PostedKeyReachesTheTapQuickly) {
    auto platform = Platform::X11Platform::open();
    ASSERT_NE(platform, nullptr);
    auto s = platform->services();
    std::chrono::steady_clock::time_point seenAt;
    bool seen = false;
    auto tap = s.eventTaps->createListenOnlyTap(
        Platform::eventMaskBit(Platform::EventType::keyDown), [&](const Event& e) {
            if (e.integerField(Platform::EventField::eventSourceUserData) != 7) return;
            seenAt = std::chrono::steady_clock::now();
            seen = true;
        });
    ASSERT_NE(tap, nullptr);
    std::vector<double> postMs, roundTripMs;
    for (int i = 0; i < 50; ++i) {
        seen = false;
        const auto start = std::chrono::steady_clock::now();
        for (bool down : {true, false}) {
            auto event = Event::keyboard(Platform::KeyCode::f1, down);
            event.setIntegerField(Platform::EventField::eventSourceUserData, 7);
            s.eventPoster->post(event);
        }
        const auto posted = std::chrono::steady_clock::now();
        ASSERT_TRUE(runUntil(platform->mainLoop(), [&] { return seen; }));
        postMs.push_back(std::chrono::duration<double, std::milli>(posted - start).count());
        roundTripMs.push_back(std::chrono::duration<double, std::milli>(seenAt - start).count());
    }
    std::sort(postMs.begin(), postMs.end());
    std::sort(roundTripMs.begin(), roundTripMs.end());
    const double post = postMs[postMs.size() / 2], roundTrip = roundTripMs[roundTripMs.size() / 2];
    std::printf("figure: posting one key press %.3f ms, post to tap %.3f ms (medians of 50)\n",
                post, roundTrip);
    RecordProperty("post_ms", std::to_string(post));
    RecordProperty("post_to_tap_ms", std::to_string(roundTrip));
    EXPECT_LT(roundTrip, 50.0); // delivered as it arrives, not on some timer
}

TEST(X11Figures, AnIdlePlatformUsesNoCpu) {
    auto platform = Platform::X11Platform::open();
    ASSERT_NE(platform, nullptr);
    auto s = platform->services();
    auto tap = s.eventTaps->createListenOnlyTap(~Platform::EventMask{0}, [](const Event&) {});
    ASSERT_NE(tap, nullptr);
    runFor(platform->mainLoop(), 200ms);
    const auto before = cpuTime();
    // Run the loop as the program does, blocked in poll until something happens.
    auto stop = platform->mainLoop().addTimeout(2s, [&] { platform->mainLoop().terminate(); });
    platform->mainLoop().run();
    const auto used = cpuTime() - before;
    std::printf("figure: %.3f ms of CPU over 2 s idle\n",
                std::chrono::duration<double, std::milli>(used).count());
    EXPECT_LT(used, 20ms);
}

} // namespace
