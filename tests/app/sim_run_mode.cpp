/*
 * Puts the controller and its status item on a simulated desktop under a temporary HOME, and takes
 * them down again. launch(), type() and advance() end in settle(), so a test reads fields, menu
 * and log once the main loop and the work queue have both gone quiet. Log lines collect under a
 * mutex, since they may come from another thread.
 */
#include "tests/app/sim_run_mode.h"

#include <cstdlib>
#include <sys/stat.h>
#include <thread>

namespace VantrelTest {

namespace fs = std::filesystem;

SimRunMode::SimRunMode(const std::string& configText, bool textFields) {
    // Paths in messages are shown relative to the home directory.
    if (const char* h = std::getenv("HOME")) savedHome_ = h;
    ::setenv("HOME", home.path().c_str(), 1);
    fs::create_directories(home.path() / ".config" / "vantrel");
    ::chmod((home.path() / ".config" / "vantrel").c_str(), 0700);
    // An empty text leaves the config file absent. The write comes before create(), so the
    // controller finds the file from the start.
    if (!configText.empty()) writeConfig(configText);

    auto& d = sim.desktop;
    d.addApplication(editorPID, "com.example.editor");
    editorWindow = d.addWindow(editorPID);
    field = d.addElement(editorWindow, {});
    otherField = d.addElement(editorWindow, {});
    passwordField = d.addElement(
        editorWindow, {Platform::AccessibilityRole::textField,
                       std::string(Platform::AccessibilityRole::secureTextFieldSubrole), ""});
    d.addApplication(otherPID, "com.example.blocked");
    otherAppField = d.addElement(d.addWindow(otherPID), {});
    d.activate(editorPID);
    d.focus(field);
    sim.loop.runUntilIdle();

    App::ControllerEnvironment env;
    env.services = sim.services();
    if (!textFields) env.services.textField = nullptr;
    env.log = [this](std::string_view line) {
        std::lock_guard lock(logMutex_);
        log_.emplace_back(line);
    };
    // Reads the member at call time, so a test can still move wallClock after construction.
    env.now = [this] { return wallClock; };
    env.ownProcessID = sim.process.processID();
    controller = App::ExpanderController::create(
        App::ConfigStore(home.path() / ".config" / "vantrel" / "config.yaml"), env);
    delegate = App::StatusItemController::create(controller,
                                                 {&statusBar, &urlOpener, kPrivacySettingsURL});
}

SimRunMode::~SimRunMode() {
    // The log callback uses log_ and logMutex_, which are declared after the controller and would
    // be destroyed before it. Settling and dropping both objects here keeps late lines off dead
    // members. HOME goes back last.
    settle();
    delegate.reset();
    controller.reset();
    if (savedHome_)
        ::setenv("HOME", savedHome_->c_str(), 1);
    else
        ::unsetenv("HOME");
}

void SimRunMode::writeConfig(const std::string& text) {
    writeFile(home.path() / ".config" / "vantrel" / "config.yaml", text, 0600);
}

void SimRunMode::launch() {
    delegate->applicationDidFinishLaunching();
    settle();
}

void SimRunMode::settle() {
    if (!controller) return;
    App::SerialQueue& work = controller->workQueue();
    for (int round = 0; round < 1000; ++round) {
        sim.loop.runWhile([&] {
            while (!work.isIdle())
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        });
        // Work can post to the main loop, and a loop callback can queue work. If a block posts one
        // callback, runUntilIdle() is not 0 and another round follows; only a pass that finds both
        // sides empty returns.
        if (work.isIdle() && sim.loop.runUntilIdle() == 0 && work.isIdle()) return;
    }
    throw std::runtime_error("run mode did not settle");
}

void SimRunMode::type(const std::string& text) {
    sim.user.type(text);
    settle();
}

void SimRunMode::advance(std::chrono::milliseconds duration) {
    sim.loop.advance(duration);
    settle();
}

std::vector<std::string> SimRunMode::logLines() {
    std::lock_guard lock(logMutex_);
    return log_;
}

void SimRunMode::clearLog() {
    std::lock_guard lock(logMutex_);
    log_.clear();
}

bool SimRunMode::logged(const std::string& line) {
    std::lock_guard lock(logMutex_);
    return std::find(log_.begin(), log_.end(), line) != log_.end();
}

} // namespace VantrelTest
