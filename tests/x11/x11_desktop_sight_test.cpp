// Focus moves between windows of one application, and keyboard grabs, as the X11 backend
// reports them to the focus watcher and to the secure-input query.
// GoogleTest before Xlib, whose None macro would break it.
#include <gtest/gtest.h>

#include "bridge/focus_probe.h"
#include "platform/atspi/atspi_focus.h"
#include "platform/desktop_bus/desktop_bus.h"
#include "platform/glib/glib_main_loop.h"
#include "platform/x11/x11_accessibility.h"
#include "platform/x11/x11_keyboard_grab.h"
#include "platform/x11/x11_workspace.h"
#include "tests/x11/x11_test_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <cstdio>
#include <set>
#include <unistd.h>

namespace {

using namespace X11Test;

void makeActive(Display* display, unsigned long window) {
    const long value = static_cast<long>(window);
    XChangeProperty(display, DefaultRootWindow(display),
                    XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(display, False);
}

TEST(X11Accessibility, AnotherWindowOfTheWatchedApplicationIsAFocusMove) {
    Platform::GLibMainLoop loop;
    auto workspace = Platform::X11Workspace::open(loop);
    auto accessibility = Platform::X11Accessibility::open(nullptr, workspace.get());
    ASSERT_TRUE(workspace && accessibility);
    // Two windows of this process, switched straight from one to the other (some window
    // managers pass through "none" on the way, which would hide what is tested here).
    User other;
    Display* d = other.display();
    const Window first = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    const Window second = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    TkEntry stranger("vantrel-stranger");
    ASSERT_TRUE(stranger.ready());
    makeActive(d, first);
    const auto self = static_cast<std::int32_t>(::getpid());
    ASSERT_TRUE(runUntil(loop, [&] {
        auto app = workspace->frontmostApplication();
        return app && app->processID == self;
    }));
    runFor(loop, 200ms);

    int moves = 0;
    auto subscription = accessibility->observeFocusChanges(self, [&] { ++moves; });
    ASSERT_TRUE(subscription.has_value());
    makeActive(d, second);
    EXPECT_TRUE(runUntil(loop, [&] { return moves == 1; }));
    makeActive(d, second);            // said again: no move
    makeActive(d, stranger.window()); // another application: not this watcher's business
    runFor(loop, 300ms);
    EXPECT_EQ(moves, 1);
    makeActive(d, first);
    EXPECT_TRUE(runUntil(loop, [&] { return moves == 2; }));
    subscription.reset();
    makeActive(d, second);
    runFor(loop, 300ms);
    EXPECT_EQ(moves, 2);
}

TEST(X11KeyboardGrab, AForeignGrabReadsAsSecureInputUntilReleased) {
    Platform::GLibMainLoop loop;
    TkEntry entry("vantrel-grabbed");
    ASSERT_TRUE(entry.ready());
    auto grab = Platform::X11KeyboardGrab::open(loop);
    ASSERT_NE(grab, nullptr);
    runFor(loop, 200ms);
    EXPECT_FALSE(grab->isEnabled());

    // A screen locker's way: an override-redirect window that takes the keyboard.
    User locker;
    Display* d = locker.display();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window window =
        XCreateWindow(d, DefaultRootWindow(d), 0, 0, 50, 50, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(d, window);
    XSync(d, False);
    int status = GrabNotViewable;
    for (int i = 0; i < 50 && status != GrabSuccess; ++i) {
        status = XGrabKeyboard(d, window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (status != GrabSuccess) runFor(loop, 20ms);
    }
    ASSERT_EQ(status, GrabSuccess);
    XSync(d, False);
    EXPECT_TRUE(runUntil(loop, [&] { return grab->isEnabled(); }));
    XUngrabKeyboard(d, CurrentTime);
    XSync(d, False);
    EXPECT_TRUE(runUntil(loop, [&] { return !grab->isEnabled(); }));
}

// Tab walks the focus through a GTK window (plain, password, second entry, tree, list,
// button); after each move the probe sees the new element, and one expansion's worth of
// probes (three) stays cheap: the role came with the focus event.
TEST(X11Figures, FocusProbeSeesGtkElementsCheaply) {
    Platform::GLibMainLoop loop;
    Platform::DesktopBus bus;
    Platform::AtspiFocus focus(bus);
    ASSERT_TRUE(focus.available());
    auto workspace = Platform::X11Workspace::open(loop);
    auto accessibility = Platform::X11Accessibility::open(&focus, workspace.get());
    struct Off final : Platform::SecureInput {
        bool isEnabled() override { return false; }
    } secureInput;
    const std::string dir = temporaryDirectory();
    Child gtk({"/usr/bin/python3", VANTREL_X11_TEST_DIR "/../e2e/gtk_fields.py", dir});
    ASSERT_TRUE(runUntil(
        loop, [&] { return fileExists(dir + "/ready"); }, 15000ms));
    runFor(loop, 500ms);

    User user;
    const std::uint8_t tab =
        static_cast<std::uint8_t>(XKeysymToKeycode(user.display(), XStringToKeysym("Tab")));
    std::vector<double> perExpansionMs;
    std::set<std::string> roles;
    int secure = 0;
    for (int i = 0; i < 50; ++i) {
        user.tap(tab);
        runFor(loop, 60ms); // the focus event and the role request's answer
        const auto start = std::chrono::steady_clock::now();
        Core::FocusSnapshot last;
        for (int probe = 0; probe < 3; ++probe)
            last = Bridge::FocusProbe::snapshot(*accessibility, secureInput);
        perExpansionMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        EXPECT_EQ(last.processID, gtk.pid());
        if (last.focusedRole) roles.insert(*last.focusedRole);
        if (last.secureTextFieldFocused) ++secure;
    }
    EXPECT_GT(secure, 0);
    EXPECT_TRUE(roles.count("AXTextField") && roles.count("AXTable") && roles.count("AXButton"))
        << roles.size();
    std::sort(perExpansionMs.begin(), perExpansionMs.end());
    std::printf("figure: focus probe per expansion (3 snapshots) median %.3f ms, worst %.3f ms "
                "(of 50)\n",
                perExpansionMs[25], perExpansionMs.back());
}

} // namespace
