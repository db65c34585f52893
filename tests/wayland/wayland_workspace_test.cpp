#include "platform/glib/glib_main_loop.h"
#include "platform/wayland/wayland_workspace.h"
#include "tests/wayland/entry_window.h"
#include "tests/wayland/user_keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// These run inside run-under-sway.sh: WAYLAND_DISPLAY names a headless sway of their own.
namespace Platform {
namespace {

using namespace std::chrono_literals;

std::string idOf(const std::optional<RunningApplication>& app) {
    return app ? app->bundleID.value_or("(no id)") : "(none)";
}

// The activated window's app id, told on every activation: a window opened takes the focus,
// and when it closes the focus goes back to the one before. Each window is a window of its
// own to the focus checks, also where two share an app id.
TEST(WaylandWorkspace, FollowsTheActivatedWindowsAppId) {
    UserKeyboard keyboard; // the seat needs a keyboard to give focus at all
    ASSERT_TRUE(keyboard.ready());
    GLibMainLoop loop;
    auto workspace = WaylandWorkspace::open(loop);
    ASSERT_TRUE(workspace);
    EXPECT_EQ(idOf(workspace->frontmostApplication()), "(none)");
    std::vector<std::string> told;
    Subscription watching = workspace->observeActivations(
        [&](const std::optional<RunningApplication>& app) { told.push_back(idOf(app)); });
    std::vector<std::string> seen;
    std::vector<std::uint64_t> windows;
    // Until `id` is in front in another window than `leaving`.
    auto waitFor = [&](const std::string& id, std::uint64_t leaving = 0) {
        for (int i = 0; i < 500 && (idOf(workspace->frontmostApplication()) != id ||
                                    (leaving != 0 && workspace->activeWindow() == leaving));
             ++i)
            std::this_thread::sleep_for(10ms);
        seen.push_back(idOf(workspace->frontmostApplication()));
        windows.push_back(workspace->activeWindow());
    };
    std::thread acting([&] {
        {
            EntryWindow first({"org.vantrel.First"});
            if (first.focused()) waitFor("org.vantrel.First");
            {
                EntryWindow second({"org.vantrel.Second"});
                if (second.focused()) waitFor("org.vantrel.Second");
                {
                    // Its app id is the one before: its window is what tells it came.
                    EntryWindow third({"org.vantrel.Second"});
                    if (third.focused()) waitFor("org.vantrel.Second", windows.back());
                }
                waitFor("org.vantrel.Second", windows.back());
            }
            waitFor("org.vantrel.First");
        }
        waitFor("(none)");
        loop.post([&] { loop.terminate(); });
    });
    loop.run();
    acting.join();
    EXPECT_EQ(seen, (std::vector<std::string>{"org.vantrel.First", "org.vantrel.Second",
                                              "org.vantrel.Second", "org.vantrel.Second",
                                              "org.vantrel.First", "(none)"}));
    EXPECT_EQ(told, seen);
    ASSERT_EQ(windows.size(), 6u);
    const std::uint64_t first = windows[0], second = windows[1], third = windows[2];
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(third, 0u);
    EXPECT_NE(second, first);
    EXPECT_NE(third, second);
    EXPECT_EQ(windows, (std::vector<std::uint64_t>{first, second, third, second, first, 0}));
}

} // namespace
} // namespace Platform
