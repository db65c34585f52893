/*
 * Checks what the Wayland backend reports when no compositor can be reached. Each test builds a
 * SessionVariables, which points the process environment at a made-up session, and then calls the
 * static readiness(), open() or texts() of WaylandPlatform, which take their input from that
 * environment and from the current Core::Language. Both are state of the whole process, so the
 * guard must outlive the calls and the language must be set before them. Expected wording branches
 * on waylandDesktopBuilt(), so the same tests hold for builds with and without the desktop.
 */
#include "core/text/language.h"
#include "platform/wayland/wayland_desktop_available.h"
#include "platform/wayland/wayland_platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace Platform {
namespace {

// Scoped environment for one made-up session. Two must not overlap: an inner one would save the
// outer one's fake runtime directory, and its destructor would unset the session variables the
// outer one still needs.
class SessionVariables {
public:
    SessionVariables(const char* sessionType, const char* waylandDisplay) {
        set("XDG_SESSION_TYPE", sessionType);
        set("WAYLAND_DISPLAY", waylandDisplay);
        // No compositor of the developer's own may answer.
        ::setenv("XDG_RUNTIME_DIR", "/nonexistent/vantrel-test", 1);
    }
    // Runs on every way out of a test, so a language set to Chinese does not leak into the next
    // one. Only XDG_RUNTIME_DIR gets its earlier value back; the other two variables end up unset.
    ~SessionVariables() {
        Core::Language::setCurrent(Core::Language::english);
        ::unsetenv("XDG_SESSION_TYPE");
        ::unsetenv("WAYLAND_DISPLAY");
        if (runtimeDir_)
            ::setenv("XDG_RUNTIME_DIR", runtimeDir_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

private:
    // The initializer runs before the constructor's body, so it reads the real directory before
    // the body overwrites it.
    std::optional<std::string> runtimeDir_ = saved("XDG_RUNTIME_DIR");

    // Copies the value, since a later setenv may invalidate the pointer getenv returned. Unset
    // stays distinct from empty.
    static std::optional<std::string> saved(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    // Null removes the variable, while "" sets it to an empty value; the cases below rely on the
    // difference.
    static void set(const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
};

// Without a compositor it never opens, and says why (in the user's language) only where a
// Wayland session is there to be served: none answers, or (in a build without the desktop)
// Wayland is not supported yet.
TEST(WaylandPlatform, SaysWhyNotInAWaylandSessionOnly) {
    const bool built = waylandDesktopBuilt();
    const std::string notYet =
        built ? "No Wayland compositor answers at wayland-0: native Wayland windows are not "
                "reached, only X11 windows (through XWayland)"
              : "Wayland sessions are not supported yet: native Wayland windows "
                "are not reached, only X11 windows (through XWayland)";
    const std::string notYetChinese =
        built ? "位於 wayland-1 的 Wayland 合成器沒有回應：無法觸及原生 Wayland 視窗，"
                "只能觸及（經由 XWayland 的）X11 視窗"
              : "尚未支援 Wayland 工作階段：無法觸及原生 Wayland 視窗，"
                "只能觸及（經由 XWayland 的）X11 視窗";
    struct Case {
        const char* sessionType;
        const char* waylandDisplay;
        Core::Language language;
        std::string lacking;
    };
    // An empty WAYLAND_DISPLAY counts as no session, so the third row expects silence. Either
    // variable alone is enough for a message: the fifth row names no display, yet its text says
    // wayland-0, the default.
    const Case cases[] = {
        {nullptr, nullptr, Core::Language::english, ""},
        {"x11", nullptr, Core::Language::english, ""},
        {nullptr, "", Core::Language::english, ""},
        {nullptr, "wayland-0", Core::Language::english, notYet},
        {"wayland", nullptr, Core::Language::english, notYet},
        {"wayland", "wayland-1", Core::Language::traditionalChinese, notYetChinese},
    };
    for (const Case& c : cases) {
        // Built anew for each row and destroyed at its end, so no row sees the variables or
        // language of the one before.
        SessionVariables session(c.sessionType, c.waylandDisplay);
        Core::Language::setCurrent(c.language);
        const DesktopBackend::Readiness readiness = WaylandPlatform::readiness();
        EXPECT_FALSE(readiness.ready);
        EXPECT_EQ(readiness.lacking, c.lacking) << (c.sessionType ? c.sessionType : "-") << " "
                                                << (c.waylandDisplay ? c.waylandDisplay : "-");
        // Holds for the silent rows too: an empty reason does not mean that opening would succeed.
        EXPECT_EQ(WaylandPlatform::open({}), nullptr);
    }
}

// Asked every second: a session without XDG_RUNTIME_DIR must not fill the log.
TEST(WaylandPlatform, NoRuntimeDirectoryIsQuiet) {
    SessionVariables session("wayland", "wayland-0");
    // Overrides the directory the guard has set; its destructor still restores the real one after
    // the loop.
    for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative"}) {
        if (runtime)
            ::setenv("XDG_RUNTIME_DIR", runtime, 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        ::testing::internal::CaptureStderr();
        const DesktopBackend::Readiness readiness = WaylandPlatform::readiness();
        // Called within the capture as well, so its own look for a compositor has to be just as
        // quiet.
        WaylandPlatform::texts();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << (runtime ? runtime : "unset");
        EXPECT_FALSE(readiness.ready);
        // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
        EXPECT_EQ(readiness.lacking.rfind(waylandDesktopBuilt()
                                              ? "No Wayland compositor answers at wayland-0"
                                              : "Wayland sessions are not supported yet",
                                          0),
                  0u);
    }
}

TEST(WaylandPlatform, TextsInBothLanguages) {
    SessionVariables session("wayland", "wayland-0");
    Core::Language::setCurrent(Core::Language::english);
    // The language is read during the call, so each result keeps its wording after the language
    // changes.
    const DesktopTexts english = WaylandPlatform::texts();
    Core::Language::setCurrent(Core::Language::traditionalChinese);
    const DesktopTexts chinese = WaylandPlatform::texts();
    EXPECT_EQ(english.connectionLost,
              "Lost the connection to the Wayland compositor; Vantrel stops");
    EXPECT_EQ(chinese.connectionLost, "與 Wayland 合成器的連線已中斷，Vantrel 結束");
    const bool built = waylandDesktopBuilt();
    // Only the opening is compared; what follows it can change without failing here.
    EXPECT_EQ(english.permissionsGuidance.rfind(
                  built ? "Two permissions are required. On Wayland Vantrel hears your typing as "
                          "the seat's\ninput method (input-method-v2)"
                        : "Two permissions are required, and Wayland sessions are not supported "
                          "yet.\n",
                  0),
              0u)
        << english.permissionsGuidance;
    EXPECT_EQ(chinese.permissionsGuidance.rfind(
                  built ? "需要兩項權限才能運作。在 Wayland 上，Vantrel 以輸入座的輸入法"
                        : "需要兩項權限才能運作，而 Wayland 工作階段尚未支援。\n",
                  0),
              0u)
        << chinese.permissionsGuidance;
}

} // namespace
} // namespace Platform
