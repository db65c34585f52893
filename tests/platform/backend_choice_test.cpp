#include "platform/backend_choice/open_desktop.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_main_loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Platform {
namespace {

using namespace std::chrono_literals;

class FakeDesktop final : public Desktop {
public:
    Services services() override { return {}; }
};

// A backend whose readiness the test sets; it opens a FakeDesktop when ready.
struct FakeBackend {
    std::string sessionType;
    DesktopBackend::Readiness readiness;
    Desktop* opened = nullptr;

    DesktopBackend row() {
        return {sessionType, [this] { return readiness; },
                [this](const DesktopBackend::Note&) -> std::unique_ptr<Desktop> {
                    auto desktop = std::make_unique<FakeDesktop>();
                    opened = desktop.get();
                    return desktop;
                },
                [this] {
                    return DesktopTexts{"guidance for " + sessionType, "lost " + sessionType};
                }};
    }
};

// The chooser's watch on a simulated main loop, counting the starts it asks for.
struct Watch {
    Watch(DesktopChooser& chooser, Desktop& desktop)
        : subscription(chooser.watchForBetter(desktop, loop, [this] { ++starts; })) {}
    SimClock clock;
    SimMainLoop loop{clock};
    int starts = 0;
    Subscription subscription;
};

TEST(SessionOrder, TheSessionTypeDecidesWhichBackendIsTriedFirst) {
    struct Case {
        const char* name;
        SessionEnvironment session;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"nothing said: table order", {}, {"x11", "wayland", "other"}},
        {"an X display", {"", "", ":0"}, {"x11", "wayland", "other"}},
        {"a Wayland socket", {"", "wayland-0", ""}, {"wayland", "x11", "other"}},
        {"Wayland with XWayland", {"", "wayland-0", ":0"}, {"wayland", "x11", "other"}},
        {"Wayland session, XWayland only", {"wayland", "", ":0"}, {"wayland", "x11", "other"}},
        {"X11 session with a nested compositor",
         {"x11", "wayland-1", ":0"},
         {"x11", "wayland", "other"}},
        {"tty session with a Wayland socket",
         {"tty", "wayland-0", ":1"},
         {"wayland", "x11", "other"}},
        {"tty session with a display", {"tty", "", ":1"}, {"x11", "wayland", "other"}},
        {"a session type of its own", {"other", "wayland-0", ":0"}, {"wayland", "x11", "other"}},
    };
    for (const Case& c : cases) {
        FakeBackend x11{"x11", {}}, wayland{"wayland", {}}, other{"other", {}};
        DesktopChooser chooser({x11.row(), wayland.row(), other.row()}, c.session, {});
        const char* types[] = {"x11", "wayland", "other"};
        std::vector<std::string> order;
        for (std::size_t index : chooser.order())
            order.push_back(types[index]);
        EXPECT_EQ(order, c.order) << c.name;
    }
}

// Under a Wayland session with XWayland, the Wayland backend that cannot open yet says so
// once and the X11 one serves.
TEST(DesktopChooser, FallsBackToTheNextBackendWithOneLine) {
    FakeBackend x11{"x11", {true, {}}};
    FakeBackend wayland{"wayland", {false, "not yet"}};
    std::vector<std::string> notes;
    DesktopChooser chooser({x11.row(), wayland.row()}, {"wayland", "wayland-0", ":0"},
                           [&](const std::string& line) { notes.push_back(line); });
    auto desktop = chooser.open();
    EXPECT_EQ(desktop.get(), x11.opened);
    EXPECT_EQ(notes, std::vector<std::string>{"not yet"});
}

// What the opened backend says of listening goes to the caller's own note (which `check`
// leaves out beside a running instance), not to the one for what backends lack.
TEST(DesktopChooser, WhatTheOpenedBackendSaysOfListeningGoesToItsOwnNote) {
    FakeBackend wayland{"wayland", {true, {}}};
    DesktopBackend row = wayland.row();
    row.open = [open = row.open](const DesktopBackend::Note& listeningTaken) {
        if (listeningTaken) listeningTaken("the seat is taken");
        return open(listeningTaken);
    };
    std::vector<std::string> lacking, taken;
    DesktopChooser chooser(
        {row}, {"wayland", "wayland-0", ""},
        [&](const std::string& line) { lacking.push_back(line); },
        [&](const std::string& line) { taken.push_back(line); });
    auto desktop = chooser.open();
    EXPECT_EQ(desktop.get(), wayland.opened);
    EXPECT_TRUE(lacking.empty());
    EXPECT_EQ(taken, std::vector<std::string>{"the seat is taken"});
    // Without a note for it, nothing is said.
    DesktopChooser quiet({row}, {"wayland", "wayland-0", ""},
                         [&](const std::string& line) { lacking.push_back(line); }, {});
    EXPECT_TRUE(quiet.open());
    EXPECT_TRUE(lacking.empty());
}

// A display that opens but lacks what the backend needs: the headless desktop, one line
// saying what is missing, quiet polling, and a start once it can succeed.
TEST(DesktopChooser, WaitsQuietlyUntilABackendCanOpen) {
    FakeBackend x11{"x11", {false, "lacks XTEST"}};
    FakeBackend wayland{"wayland", {false, {}}};
    std::vector<std::string> notes;
    DesktopChooser chooser({x11.row(), wayland.row()}, {"", "", ":5"},
                           [&](const std::string& line) { notes.push_back(line); });
    auto desktop = chooser.open();
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(x11.opened, nullptr);
    // The headless desktop speaks for the backend the session wanted.
    EXPECT_EQ(desktop->services().texts.permissionsGuidance, "guidance for x11");
    EXPECT_EQ(desktop->services().texts.connectionLost, "lost x11");

    Watch watch(chooser, *desktop);
    watch.loop.advance(5s);
    EXPECT_EQ(watch.starts, 0);
    EXPECT_EQ(notes, std::vector<std::string>{"lacks XTEST"});

    x11.readiness.lacking = "lacks XTEST and XFIXES";
    watch.loop.advance(3s);
    EXPECT_EQ(notes, (std::vector<std::string>{"lacks XTEST", "lacks XTEST and XFIXES"}));

    x11.readiness = {true, {}};
    watch.loop.advance(3s);
    EXPECT_EQ(watch.starts, 1);
    EXPECT_EQ(notes.size(), 2u);
}

TEST(DesktopChooser, NothingToWatchForOnARealDesktop) {
    FakeBackend x11{"x11", {true, {}}};
    DesktopChooser chooser({x11.row()}, {}, {});
    auto desktop = chooser.open();
    Watch watch(chooser, *desktop);
    watch.loop.advance(3s);
    EXPECT_EQ(watch.starts, 0);
}

} // namespace
} // namespace Platform
