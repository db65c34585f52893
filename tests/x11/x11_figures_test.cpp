// Figures of the backend on a real server: how fast our own events come back through the
// tap, and that an idle platform costs no CPU.
#include "platform/key_codes.h"
#include "platform/utf16.h"
#include "platform/x11/x11_platform.h"
#include "platform/x11/x11_window_info.h"
#include "tests/x11/x11_test_support.h"

#include <algorithm>
#include <glib.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <thread>

namespace {

using namespace X11Test;
using Platform::Event;

std::chrono::microseconds cpuTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Waits in the loop's own poll, as run mode does, so that the figure is the tap's and not
// the granularity of a test's sleeps.
bool waitInTheLoop(Platform::GLibMainLoop& loop, const bool& done) {
    bool expired = false;
    auto limit = loop.addRepeatingTimer(std::chrono::seconds(5), [&] { expired = true; });
    while (!done && !expired)
        g_main_context_iteration(loop.context(), TRUE);
    return done;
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
    // Posts at scattered moments, so that a listener delivering on a timer shows its period.
    std::minstd_rand scatter(24);
    std::vector<double> postMs, roundTripMs;
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(scatter() % 20));
        seen = false;
        const auto start = std::chrono::steady_clock::now();
        for (bool down : {true, false}) {
            auto event = Event::keyboard(Platform::KeyCode::f1, down);
            event.setIntegerField(Platform::EventField::eventSourceUserData, 7);
            s.eventPoster->post(event);
        }
        const auto posted = std::chrono::steady_clock::now();
        ASSERT_TRUE(waitInTheLoop(platform->mainLoop(), seen));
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
    // Delivered as it arrives (well under a millisecond on an idle machine), not on a timer:
    // one of even 10 ms would put the median at about 5.
    EXPECT_LT(roundTrip, 4.0);
}

TEST(X11Figures, ACharacterTypedUnderTheFocusCheck) {
    // postInto holds the server between the focus check and the press; what that costs a
    // typed character beside a plain post.
    auto platform = Platform::X11Platform::open();
    ASSERT_NE(platform, nullptr);
    auto s = platform->services();
    TkEntry entry("vantrel-figure-focus");
    ASSERT_TRUE(entry.ready());
    User user;
    const auto focus = Platform::X11WindowInfo::windowFocus(user.display());
    ASSERT_TRUE(focus.settled);
    std::vector<double> plainMs, checkedMs;
    for (int i = 0; i < 50; ++i)
        for (bool checked : {false, true}) {
            const auto start = std::chrono::steady_clock::now();
            for (bool down : {true, false}) {
                auto event = Event::keyboard(0, down);
                event.setUnicodeString(u"x");
                if (checked && down)
                    EXPECT_TRUE(s.eventPoster->postInto(event, focus));
                else
                    s.eventPoster->post(event);
            }
            (checked ? checkedMs : plainMs)
                .push_back(std::chrono::duration<double, std::milli>(
                               std::chrono::steady_clock::now() - start)
                               .count());
        }
    std::sort(plainMs.begin(), plainMs.end());
    std::sort(checkedMs.begin(), checkedMs.end());
    std::printf("figure: typing one character %.3f ms, with the focus check under a server "
                "grab %.3f ms (medians of 50)\n",
                plainMs[25], checkedMs[25]);
    EXPECT_TRUE(runUntil(platform->mainLoop(), [&] { return entry.text().size() == 100; }))
        << entry.text();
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
