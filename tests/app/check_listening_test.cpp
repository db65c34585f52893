// `check` beside a running instance: where only one program can hear the keys (a Wayland
// seat's input method), the running one holding them is no missing permission.
#include "app/commands.h"
#include "core/text/language.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Answers the permission questions with fixed values, so a case can pair hearing the keys with
// exclusivity freely. Accessibility is always granted, which leaves Input Monitoring as the one
// permission that can fail the check.
class Listening final : public Platform::Permissions {
public:
    Listening(bool hears, bool exclusive) : hears_(hears), exclusive_(exclusive) {}
    bool accessibilityGranted(bool) override { return true; }
    bool inputMonitoringGranted() override { return hears_; }
    bool requestInputMonitoring() override { return hears_; }
    bool listeningIsExclusive() const override { return exclusive_; }

private:
    bool hears_, exclusive_;
};

class NoSecureInput final : public Platform::SecureInput {
public:
    bool isEnabled() override { return false; }
};

TEST(CheckBesideARunningInstance, SaysWhoHoldsTheKeysOnlyWhereOneListenerShutsOutTheRest) {
    // runCheck is called in this process, so the language is set directly instead of through a
    // child's environment.
    Core::Language::setCurrent(Core::Language::english);
    struct Case {
        const char* name;
        bool hears, exclusive, running;
        const char* line;
        int status;
    };
    // The first and third cases both have a running instance and cannot hear the keys; exclusivity
    // alone turns status 1 into 0. A trailing newline in an expected line pins that nothing
    // follows the permission's name.
    const Case cases[] = {
        {"held by the running instance", false, true, true,
         "✓ Input Monitoring: in use by the Vantrel already running", 0},
        {"nothing running: the seat is someone else's", false, true, false, "✗ Input Monitoring\n",
         1},
        {"listening is not exclusive (X11 without RECORD)", false, false, true,
         "✗ Input Monitoring\n", 1},
        {"hears the keys itself", true, true, true, "✓ Input Monitoring\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listening permissions(c.hears, c.exclusive);
        NoSecureInput secureInput;
        // Two cases expect status 0 with this path, so a config that cannot be found must not fail
        // the check.
        const App::ConfigStore store("/nonexistent/vantrel/config.yaml");
        testing::internal::CaptureStdout();
        const int status =
            App::runCheck(store, permissions, secureInput, std::nullopt, "GUIDANCE", c.running);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        EXPECT_EQ(status, c.status);
        // Guidance must appear exactly when the status is nonzero: status 1 requires it, status 0
        // forbids it.
        EXPECT_EQ(out.find("GUIDANCE") != std::string::npos, c.status != 0) << out;
    }
}

} // namespace
