/*
 * Checks the two sides of FrontmostApp: bundleID and processID read the application in front at
 * the moment of the call, while onChange reports activations later, through the loop. The two can
 * disagree while reports are queued, so a report carries the identifier of the application that
 * was activated. Either the identifier or the process id may be absent without the other.
 */
#include "bridge/frontmost_app.h"

#include "tests/platform/desktop_fixture.h"

using namespace Bridge;

namespace {

struct FrontmostAppTest : DesktopFixture {
    FrontmostApp frontmost{desktop};
    // An entry of nullopt is a report too, for an application that has no identifier.
    std::vector<std::optional<std::string>> reported;

    void SetUp() override {
        DesktopFixture::SetUp();
        frontmost.onChange = [&](const std::optional<std::string>& id) { reported.push_back(id); };
    }
};

} // namespace

// Application 200 has no identifier, so only its process id tells it from having nothing in front.
TEST_F(FrontmostAppTest, ReadsTheApplicationInFrontNow) {
    EXPECT_EQ(frontmost.bundleID(), "com.example.Editor");
    EXPECT_EQ(frontmost.processID(), 100);
    sim.user.switchTo(200);
    EXPECT_EQ(frontmost.bundleID(), std::nullopt);
    EXPECT_EQ(frontmost.processID(), 200);
}

TEST_F(FrontmostAppTest, NothingInFront) {
    desktop.deactivateAll();
    EXPECT_EQ(frontmost.bundleID(), std::nullopt);
    EXPECT_EQ(frontmost.processID(), std::nullopt);
}

// Two switches give two reports in order, the first empty for 200. An activation without an
// identifier is not skipped.
TEST_F(FrontmostAppTest, ReportsEachActivationWithItsIdentifier) {
    sim.user.switchTo(200);
    sim.user.switchTo(100);
    sim.loop.runUntilIdle();
    EXPECT_EQ(reported,
              (std::vector<std::optional<std::string>>{std::nullopt, "com.example.Editor"}));
}

// Were the identifier read only at delivery, both entries would be "com.example.Editor", since 100
// is in front by then.
TEST_F(FrontmostAppTest, ReportsTheActivatedApplicationNotTheOneInFrontLater) {
    desktop.addApplication(300, "org.example.Other");
    sim.user.switchTo(300);
    sim.user.switchTo(100); // in front before the first report is delivered
    sim.loop.runUntilIdle();
    EXPECT_EQ(reported,
              (std::vector<std::optional<std::string>>{"org.example.Other", "com.example.Editor"}));
}

// The activation is still queued when the tracker is destroyed, so its subscription has to end
// with it.
TEST_F(FrontmostAppTest, DestroyedTrackerIsNeverCalledBack) {
    int calls = 0;
    {
        FrontmostApp owned(desktop);
        owned.onChange = [&](const std::optional<std::string>&) { ++calls; };
        sim.user.switchTo(200);
    }
    sim.loop.runUntilIdle();
    EXPECT_EQ(calls, 0);
}

// A Wayland compositor names the application in front and often gives no process id.
TEST(FrontmostApp, AnApplicationKnownOnlyByItsIdentifier) {
    // A workspace that gives an identifier and no process id, the reverse of application 200
    // above.
    struct IdOnlyWorkspace final : Platform::Workspace {
        std::optional<Platform::RunningApplication> frontmostApplication() override {
            return Platform::RunningApplication{std::nullopt, "org.example.App"};
        }
        // Nothing is ever activated here, so the empty subscription is enough for FrontmostApp to
        // be built.
        Platform::Subscription observeActivations(
            std::function<void(const std::optional<Platform::RunningApplication>&)>) override {
            return {};
        }
    } workspace;
    FrontmostApp frontmost(workspace);
    EXPECT_EQ(frontmost.bundleID(), "org.example.App");
    // The missing id must stay absent and not turn into a number such as 0.
    EXPECT_EQ(frontmost.processID(), std::nullopt);
}
