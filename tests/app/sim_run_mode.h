#pragma once
// Run mode on the simulated desktop: the real controller and status item controller, a
// scripted user, and a test that reads the text fields, the pasteboard, the menu and the log.

#include "app/config_store.h"
#include "app/expander_controller.h"
#include "app/status_item_controller.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/sim_status_bar.h"
#include "tests/app/run_vantrel.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace VantrelTest {

class SimRunMode {
public:
    static constexpr std::int32_t editorPID = 100;
    static constexpr std::int32_t otherPID = 200;
    static constexpr const char* kPrivacySettingsURL = "sim-settings:privacy";

    // Writes `configText` (unless empty) and sets up an editor with a text field and a
    // password field, and a second application, the editor frontmost. `textFields`: the
    // desktop can replace text in a field directly (no accessibility bus on X11 cannot).
    explicit SimRunMode(const std::string& configText, bool textFields = true);
    ~SimRunMode();

    void launch();
    // Runs the main loop and the work queue until neither has anything left to do.
    void settle();
    void type(const std::string& text);
    // Moves virtual time (poll timers fire) and settles.
    void advance(std::chrono::milliseconds duration);
    void writeConfig(const std::string& text);

    std::string fieldText() { return sim.desktop.text(field); }
    std::vector<std::string> logLines();
    void clearLog();
    bool logged(const std::string& line);

    Platform::SimPlatform sim;
    Platform::SimStatusBar& statusBar = sim.statusBar;
    Platform::SimUrlOpener& urlOpener = sim.urlOpener;
    TempHome home;
    Platform::SimWindowId editorWindow = 0;
    Platform::SimElementId field = 0;
    Platform::SimElementId otherField = 0;
    Platform::SimElementId passwordField = 0;
    Platform::SimElementId otherAppField = 0;
    std::shared_ptr<App::ExpanderController> controller;
    std::shared_ptr<App::StatusItemController> delegate;
    std::chrono::system_clock::time_point wallClock =
        std::chrono::system_clock::from_time_t(1709640000); // 2024-03-05 12:00 UTC

private:
    std::optional<std::string> savedHome_;
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

} // namespace VantrelTest
