#include "platform/wayland/wayland_platform.h"
#include "platform/wayland/wayland_texts.h"
#include "tests/wayland/input_method_holder.h"
#include "tests/wayland/listening_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// These run inside run-under-sway.sh: WAYLAND_DISPLAY names a headless sway of their own.
namespace Platform {
namespace {

using WaylandDesktopTest = WaylandListeningTest;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// On sway the desktop opens and hands the controller every service (the primary selection and
// the focused field that takes text in one step among them), with both permissions granted;
// what `check` says of the seat's input method is what our own listener found, not our own
// input method seen as somebody else's.
TEST_F(WaylandDesktopTest, OpensWithEveryService) {
    ASSERT_TRUE(WaylandPlatform::readiness().ready);
    auto desktop = WaylandPlatform::open([&](const std::string& note) { notes.push_back(note); });
    ASSERT_TRUE(desktop);
    EXPECT_TRUE(notes.empty());
    const Services s = desktop->services();
    EXPECT_TRUE(s.mainLoop && s.clock && s.eventPoster && s.eventTaps && s.inputSources &&
                s.pasteboard && s.accessibility && s.workspace && s.permissions && s.secureInput &&
                s.process && s.statusBar && s.urlOpener && s.primarySelection);
    // Replacements in one step where the focused field speaks text-input-v3; none is focused.
    ASSERT_TRUE(s.textField);
    EXPECT_FALSE(s.textField->takesText());
    EXPECT_TRUE(s.permissions->accessibilityGranted(false));
    EXPECT_TRUE(s.permissions->inputMonitoringGranted());
    EXPECT_FALSE(s.secureInput->isEnabled());
    EXPECT_TRUE(s.inputSources->currentKeyboardLayout());
    EXPECT_EQ(s.inputSources->currentInputSourceType(), InputSourceType::keyboardLayout);
    EXPECT_TRUE(contains(s.texts.permissionsGuidance, "✓ input method (input-method-v2): free"))
        << s.texts.permissionsGuidance;
    EXPECT_EQ(s.texts.connectionLost,
              "Lost the connection to the Wayland compositor; Vantrel stops");
}

// Another input method holding the seat is said once, to whoever opened the desktop, and never
// by the desktop itself: `check` beside our own running instance, whose input method it is,
// must not claim another one's.
TEST_F(WaylandDesktopTest, AnotherInputMethodHoldingTheSeatIsTheOpenersToSay) {
    InputMethodHolder other;
    ASSERT_TRUE(other.holds());
    testing::internal::CaptureStderr();
    auto desktop = WaylandPlatform::open([&](const std::string& note) { notes.push_back(note); });
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(desktop);
    EXPECT_EQ(notes, std::vector<std::string>{waylandInputMethodTaken()});
    EXPECT_FALSE(contains(printed, waylandInputMethodTaken())) << printed;
    EXPECT_FALSE(desktop->services().permissions->inputMonitoringGranted());
}

} // namespace
} // namespace Platform
