/*
 * Takes snapshots of the focus on a simulated desktop and compares them whole. A snapshot holds,
 * in this order, the process id, whether secure input is on, whether a password field has the
 * focus, and the role of the focused element. What cannot be read is left absent, so a probe gives
 * an answer even when the application or the permission fails.
 */
#include "bridge/focus_probe.h"

#include "tests/platform/desktop_fixture.h"

using namespace Bridge;
using namespace Platform;
using Core::FocusSnapshot;
using namespace std::chrono_literals;

namespace {
struct FocusProbeTest : DesktopFixture {
    // The desktop is passed twice because it plays both parts that the probe reads from.
    FocusSnapshot probe() { return FocusProbe::snapshot(desktop, desktop); }
};
} // namespace

TEST_F(FocusProbeTest, PlainTextField) {
    EXPECT_EQ(probe(), (FocusSnapshot{100, false, false, "AXTextField"}));
}

TEST_F(FocusProbeTest, PasswordField) {
    desktop.focus(password);
    EXPECT_EQ(probe(), (FocusSnapshot{100, false, true, "AXTextField"}));
}

// Secure input is a state of the whole desktop, so it is reported even with no process and no
// role.
TEST_F(FocusProbeTest, SecureInputIsReportedWhateverHasFocus) {
    desktop.setSecureInput(true);
    EXPECT_EQ(probe(), (FocusSnapshot{100, true, false, "AXTextField"}));
    desktop.deactivateAll();
    EXPECT_EQ(probe(), (FocusSnapshot{std::nullopt, true, false, std::nullopt}));
}

TEST_F(FocusProbeTest, NothingFocused) {
    desktop.deactivateAll();
    EXPECT_EQ(probe(), FocusSnapshot{});
}

// The process id stands without a role: an application in front need not have a focused element.
TEST_F(FocusProbeTest, ApplicationWithoutFocusedElement) {
    sim.user.switchTo(200);
    EXPECT_EQ(probe(), (FocusSnapshot{200, false, false, std::nullopt}));
}

TEST_F(FocusProbeTest, OtherRolesAreReportedAsIs) {
    auto window = desktop.addWindow(200);
    auto list = desktop.addElement(window, {"AXList", std::nullopt, ""});
    sim.user.click(list);
    EXPECT_EQ(probe(), (FocusSnapshot{200, false, false, "AXList"}));
}

// The simulated clock shows how long the probe waited. An application that does not answer may
// hold it up for no longer than messagingTimeout, and the role is then absent.
TEST_F(FocusProbeTest, UnresponsiveApplicationCostsAtMostTheTimeout) {
    desktop.setApplicationResponsive(100, false);
    auto start = sim.clock.now();
    auto snapshot = probe();
    EXPECT_LE(sim.clock.now() - start, FocusProbe::messagingTimeout);
    EXPECT_EQ(snapshot.focusedRole, std::nullopt);
    EXPECT_FALSE(snapshot.secureTextFieldFocused);
    EXPECT_EQ(desktop.messagingTimeout(), 200ms);
}

// The password field has the focus, yet the snapshot does not say so. Without the permission, a
// false flag is no proof of an ordinary field.
TEST_F(FocusProbeTest, WithoutAccessibilityEverythingIsAbsent) {
    desktop.setAccessibilityTrusted(false);
    desktop.focus(password);
    EXPECT_EQ(probe(), FocusSnapshot{});
}
