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
// and when it closes the focus goes back to the one before.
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
    auto waitFor = [&](const std::string& id) {
        for (int i = 0; i < 500 && idOf(workspace->frontmostApplication()) != id; ++i)
            std::this_thread::sleep_for(10ms);
        seen.push_back(idOf(workspace->frontmostApplication()));
    };
    std::thread acting([&] {
        {
            EntryWindow first({"org.vantrel.First"});
            if (first.focused()) waitFor("org.vantrel.First");
            {
                EntryWindow second({"org.vantrel.Second"});
                if (second.focused()) waitFor("org.vantrel.Second");
            }
            waitFor("org.vantrel.First");
        }
        waitFor("(none)");
        loop.post([&] { loop.terminate(); });
    });
    loop.run();
    acting.join();
    EXPECT_EQ(seen, (std::vector<std::string>{"org.vantrel.First", "org.vantrel.Second",
                                              "org.vantrel.First", "(none)"}));
    EXPECT_EQ(told, seen);
}

} // namespace
} // namespace Platform
