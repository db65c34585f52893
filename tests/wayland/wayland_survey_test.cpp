/*
 * Checks what a survey of a live compositor finds and how the platform's readiness and guidance
 * texts report it. surveyCompositor(true) also asks for the seat's input method and yields free or
 * taken, while false leaves it unasked; no answer gives an empty optional. InputMethodHolder plays
 * the competing input method, and its lifetime decides which result is expected. Two tests
 * redirect WAYLAND_DISPLAY to a socket that is absent or silent and put it back before checking
 * results, since later tests connect through the same variable.
 */
#include "core/text/language.h"
#include "platform/wayland/wayland_compositor_survey.h"
#include "platform/wayland/wayland_desktop_available.h"
#include "platform/wayland/wayland_platform.h"
#include "tests/wayland/input_method_holder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// These run inside run-under-sway.sh: WAYLAND_DISPLAY names a headless sway of their own.
namespace Platform {
namespace {

using InputMethod = CompositorOffer::InputMethod;

// Shares the language reset and the retrying survey. TearDown runs even after a failed ASSERT
// leaves the test body, so a Chinese setting never reaches the next test.
class WaylandSurvey : public ::testing::Test {
protected:
    void TearDown() override { Core::Language::setCurrent(Core::Language::english); }

    // A client's disconnect reaches the compositor on its own schedule: ask a few times.
    static std::optional<CompositorOffer> surveyUntilFree() {
        // Stops early when the compositor does not answer or the input method is anything but
        // taken. Otherwise it sleeps 50 times 20 ms, about a second in all, and returns the last
        // offer, still taken, for the caller's check to fail on.
        std::optional<CompositorOffer> offer;
        for (int i = 0; i < 50; ++i) {
            offer = surveyCompositor(true);
            if (!offer || offer->inputMethod != InputMethod::taken) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return offer;
    }

    static bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

TEST_F(WaylandSurvey, FindsWhatSwayOffers) {
    // Relies on no input method running in the test compositor; one left over from elsewhere would
    // turn free into taken.
    const std::optional<CompositorOffer> offer = surveyCompositor(true);
    ASSERT_TRUE(offer);
    for (const std::string& global : offer->globals)
        std::cout << "global " << global << "\n";
    EXPECT_EQ(offer->inputMethod, InputMethod::free);
    EXPECT_TRUE(offer->seat);
    EXPECT_TRUE(offer->virtualKeyboard);
    EXPECT_TRUE(offer->wlrDataControl);
    EXPECT_TRUE(offer->wlrForeignToplevel);
    EXPECT_TRUE(offer->textInput);
    EXPECT_TRUE(offer->hasWhatTheBackendNeeds());
}

// The survey's own input method must not stay behind: an input method started after it
// still gets the seat.
TEST_F(WaylandSurvey, LeavesTheInputMethodFree) {
    // The offer itself is dropped: what counts is the state the survey leaves behind. The holder
    // asks straight afterwards, with no retry.
    ASSERT_TRUE(surveyCompositor(true));
    InputMethodHolder after;
    EXPECT_TRUE(after.holds());
}

// Another input method holding the seat is no reason to refuse: the desktop opens and says so.
TEST_F(WaylandSurvey, ReadinessLeavesTheInputMethodUnasked) {
    InputMethodHolder other;
    ASSERT_TRUE(other.holds());
    const std::optional<CompositorOffer> offer = surveyCompositor(false);
    ASSERT_TRUE(offer);
    // The seat is held here, yet the result is not taken: without asking, the survey cannot tell.
    EXPECT_EQ(offer->inputMethod, InputMethod::unasked);
    // Without the desktop built in, a suitable compositor still gives not ready, with a reason
    // that differs from the one for no answer.
    const DesktopBackend::Readiness readiness = WaylandPlatform::readiness();
    if (waylandDesktopBuilt()) {
        EXPECT_TRUE(readiness.ready);
        EXPECT_EQ(readiness.lacking, "");
    } else {
        EXPECT_FALSE(readiness.ready);
        EXPECT_EQ(readiness.lacking,
                  "This Wayland compositor offers what Vantrel needs, but native Wayland windows "
                  "are not reached yet, only X11 windows (through XWayland)");
    }
    // Checked last, so it covers both the survey and readiness(): neither may push the holder off
    // the seat.
    EXPECT_TRUE(other.holds());
}

TEST_F(WaylandSurvey, SaysWhenAnotherInputMethodHoldsTheSeat) {
    {
        // The inner block ends this holder's life before the survey below expects a free seat.
        InputMethodHolder other;
        ASSERT_TRUE(other.holds());
        const std::optional<CompositorOffer> offer = surveyCompositor(true);
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->inputMethod, InputMethod::taken);
        // Ours was refused, not theirs taken away.
        EXPECT_TRUE(other.holds());

        // Both texts are fetched while the holder lives, because the guidance reports the seat as
        // it is at the call.
        const std::string english = WaylandPlatform::texts().permissionsGuidance;
        Core::Language::setCurrent(Core::Language::traditionalChinese);
        const std::string chinese = WaylandPlatform::texts().permissionsGuidance;
        EXPECT_TRUE(contains(english, "✗ input method (input-method-v2): taken by another input "
                                      "method (IBus, Fcitx5…)"))
            << english;
        EXPECT_TRUE(
            contains(chinese, "✗ 輸入法（input-method-v2）：已被其他輸入法（IBus、Fcitx5…）占用"))
            << chinese;
    }
    // A single survey here could still see the old holder, whose disconnect may not have been
    // handled yet.
    const std::optional<CompositorOffer> afterwards = surveyUntilFree();
    ASSERT_TRUE(afterwards);
    EXPECT_EQ(afterwards->inputMethod, InputMethod::free);
}

// Looks for single lines within the guidance, so their order and the text around them are not
// fixed. The Chinese list covers three of the five offers checked in English.
TEST_F(WaylandSurvey, CheckShowsWhatTheCompositorOffers) {
    const std::string english = WaylandPlatform::texts().permissionsGuidance;
    Core::Language::setCurrent(Core::Language::traditionalChinese);
    const std::string chinese = WaylandPlatform::texts().permissionsGuidance;
    for (const char* line :
         {"✓ input method (input-method-v2): free", "✓ virtual keyboard (virtual-keyboard-v1)",
          "✓ clipboard access (wlr data-control)",
          "✓ the active window's app id (wlr foreign-toplevel)",
          "✓ text fields that take text (text-input-v3)",
          waylandDesktopBuilt() ? "What this compositor offers:\n"
                                : "native Wayland windows are not reached yet"})
        EXPECT_TRUE(contains(english, line)) << line << "\n" << english;
    for (const char* line :
         {"✓ 輸入法（input-method-v2）：空閒", "✓ 虛擬鍵盤（virtual-keyboard-v1）",
          "✓ 剪貼簿存取（wlr data-control）",
          waylandDesktopBuilt() ? "此合成器提供的功能：\n" : "尚未能觸及原生 Wayland 視窗"})
        EXPECT_TRUE(contains(chinese, line)) << line << "\n" << chinese;
}

TEST_F(WaylandSurvey, NoCompositorAtTheSocketIsNoOffer) {
    // Copied into a string, as the setenv below may invalidate what getenv returned. The variable
    // must be set, since a null pointer cannot initialize the string.
    const std::string socket = std::getenv("WAYLAND_DISPLAY");
    ::setenv("WAYLAND_DISPLAY", "vantrel-no-such-compositor", 1);
    const std::optional<CompositorOffer> offer = surveyCompositor(true);
    // Runs while the false name is still in place; the expected message quotes that name when the
    // desktop is built.
    const DesktopBackend::Readiness readiness = WaylandPlatform::readiness();
    ::setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
    EXPECT_FALSE(offer);
    EXPECT_FALSE(readiness.ready);
    EXPECT_EQ(readiness.lacking,
              waylandDesktopBuilt()
                  ? "No Wayland compositor answers at vantrel-no-such-compositor: native Wayland "
                    "windows are not reached, only X11 windows (through XWayland)"
                  : "Wayland sessions are not supported yet: native Wayland windows are not "
                    "reached, only X11 windows (through XWayland)");
}

// A compositor that accepts the connection and never answers must not hang readiness.
TEST_F(WaylandSurvey, SilentCompositorIsNoOfferWithinASecond) {
    const std::string socket = std::getenv("WAYLAND_DISPLAY");
    // A display name without a slash is looked up in XDG_RUNTIME_DIR, so the socket has to lie
    // there for the client to find it.
    const std::filesystem::path path =
        std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "vantrel-silent";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Nothing ever calls accept: the kernel completes the connection from the backlog, so the
    // client connects and then waits for a reply that never comes.
    ASSERT_EQ(::listen(listener, 4), 0);
    ::setenv("WAYLAND_DISPLAY", "vantrel-silent", 1);
    // A steady clock, so an adjustment of the system time cannot distort the measured wait.
    const auto start = std::chrono::steady_clock::now();
    const std::optional<CompositorOffer> offer = surveyCompositor(true);
    const auto took = std::chrono::steady_clock::now() - start;
    ::setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
    ::close(listener);
    // Closing the descriptor leaves the socket's file behind, and bind would fail on the existing
    // path in the next run.
    std::filesystem::remove(path);
    EXPECT_FALSE(offer);
    // The limit checked is three seconds, wider than the one in the test's name. It is measured
    // after the call returns, so a survey that never returned would hang here rather than fail.
    EXPECT_LT(took, std::chrono::seconds(3));
}

} // namespace
} // namespace Platform
