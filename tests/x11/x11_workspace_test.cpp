// The frontmost application, the accessibility pid, the platform as a whole, and what
// happens when a connection dies.
// GoogleTest before Xlib, whose None macro would break it.
#include <gtest/gtest.h>

#include "platform/glib/glib_main_loop.h"
#include "platform/x11/x11_accessibility.h"
#include "platform/x11/x11_pasteboard.h"
#include "platform/x11/x11_platform.h"
#include "platform/x11/x11_window_info.h"
#include "platform/x11/x11_workspace.h"
#include "tests/x11/x11_test_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdlib>

namespace {

using namespace X11Test;
using Platform::RunningApplication;

void setProperty(Display* display, unsigned long window, const char* name, const char* type,
                 int format, const void* data, int count) {
    XChangeProperty(display, window, XInternAtom(display, name, False),
                    XInternAtom(display, type, False), format, PropModeReplace,
                    static_cast<const unsigned char*>(data), count);
    XSync(display, False);
}

TEST(X11Workspace, FrontmostApplicationFollowsActivationOncePerChange) {
    Platform::GLibMainLoop loop;
    auto workspace = Platform::X11Workspace::open(loop);
    auto accessibility = Platform::X11Accessibility::open();
    ASSERT_TRUE(workspace && accessibility);
    TkEntry first("vantrel-first");
    TkEntry second("vantrel-second");
    ASSERT_TRUE(first.ready() && second.ready());
    User other;
    // A GTK application names itself; a window may state its pid.
    const char id[] = "org.example.Second";
    setProperty(other.display(), second.window(), "_GTK_APPLICATION_ID", "UTF8_STRING", 8, id,
                sizeof id - 1);

    std::vector<std::optional<RunningApplication>> heard;
    auto subscription = workspace->observeActivations(
        [&](const std::optional<RunningApplication>& app) { heard.push_back(app); });

    struct Case {
        const TkEntry* entry;
        std::optional<std::string> id;
    };
    const Case cases[] = {{&first, "Tk"}, {&second, "org.example.Second"}, {&first, "Tk"}};
    for (const auto& c : cases) {
        heard.clear();
        c.entry->activate();
        const RunningApplication expected{static_cast<std::int32_t>(c.entry->pid()), c.id};
        // The window manager may pass through "no active window" on the way.
        EXPECT_TRUE(runUntil(loop, [&] { return !heard.empty() && heard.back() == expected; }))
            << *c.id << ": heard " << heard.size();
        EXPECT_EQ(workspace->frontmostApplication(), expected);
        EXPECT_EQ(accessibility->focusedApplicationProcessID(), c.entry->pid());
    }

    // The window manager saying the same again is no activation.
    runFor(loop, 300ms);
    heard.clear();
    const long active = static_cast<long>(first.window());
    setProperty(other.display(), DefaultRootWindow(other.display()), "_NET_ACTIVE_WINDOW", "WINDOW",
                32, &active, 1);
    runFor(loop, 200ms);
    EXPECT_TRUE(heard.empty());

    // A stated pid wins over the X-Resource one.
    const long statedPid = 4242;
    setProperty(other.display(), first.window(), "_NET_WM_PID", "CARDINAL", 32, &statedPid, 1);
    EXPECT_EQ(workspace->frontmostApplication()->processID, 4242);
}

TEST(X11Platform, OpensEveryServiceOrNothing) {
    auto platform = Platform::X11Platform::open();
    ASSERT_NE(platform, nullptr);
    auto s = platform->services();
    EXPECT_TRUE(s.mainLoop && s.clock && s.eventPoster && s.eventTaps && s.inputSources &&
                s.pasteboard && s.accessibility && s.workspace && s.permissions && s.secureInput &&
                s.process);
    EXPECT_TRUE(s.permissions->accessibilityGranted(false));
    EXPECT_TRUE(s.permissions->inputMonitoringGranted());
    platform.reset();

    const std::string display = std::getenv("DISPLAY");
    setenv("DISPLAY", ":65000", 1);
    EXPECT_EQ(Platform::X11Platform::open(), nullptr);
    setenv("DISPLAY", display.c_str(), 1);
}

TEST(X11Platform, ALostConnectionDegradesItsServiceAndNothingElse) {
    Platform::GLibMainLoop loop;
    auto pasteboard = Platform::X11Pasteboard::open(loop);
    ASSERT_NE(pasteboard, nullptr);
    pasteboard->clearContents();
    ASSERT_TRUE(pasteboard->ownsClipboard());
    User other;
    // The server drops the client that owns this window: our pasteboard's connection.
    XKillClient(
        other.display(),
        XGetSelectionOwner(other.display(), XInternAtom(other.display(), "CLIPBOARD", False)));
    XSync(other.display(), False);
    runFor(loop, 200ms);
    EXPECT_EQ(pasteboard->itemCount(), 0u);
    EXPECT_FALSE(pasteboard->writeItems({}));
    EXPECT_TRUE(pasteboard->types(0).empty());
    pasteboard.reset();
    // Still alive, and other connections still work.
    EXPECT_NE(Platform::X11Workspace::open(loop), nullptr);
}

} // namespace

namespace {

TEST(X11WindowInfo, WithoutTheWindowManagersWordTheFocusedWindowsApplicationIsFrontmost) {
    TkEntry entry("vantrel-focus");
    ASSERT_TRUE(entry.ready());
    User other;
    Display* d = other.display();
    // As without a window manager: no _NET_ACTIVE_WINDOW, only the input focus (which Tk
    // puts on an inner window of its top-level).
    XDeleteProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False));
    XSync(d, False);
    auto window = Platform::X11WindowInfo::activeWindow(d);
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(*window, entry.window());
    const RunningApplication expected{static_cast<std::int32_t>(entry.pid()), "Tk"};
    EXPECT_EQ(Platform::X11WindowInfo::application(d, *window), expected);
    EXPECT_EQ(Platform::X11WindowInfo::processID(d, *window), expected.processID);
    // A window that has gone answers absent, without an X error ending anything.
    EXPECT_EQ(Platform::X11WindowInfo::application(d, 0x7FFFFF0), std::nullopt);
    EXPECT_EQ(Platform::X11WindowInfo::processID(d, 0x7FFFFF0), std::nullopt);
}

} // namespace
