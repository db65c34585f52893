#pragma once

#include "app/expander_controller.h"
#include "platform/status_bar.h"
#include "platform/url_opener.h"

#include <memory>
#include <optional>
#include <string>

namespace App {

// The application's delegate: owns the controller and shows its status as the status
// item's icon, tooltip and menu, rebuilt at every status change. Main loop thread only.
class StatusItemController : public std::enable_shared_from_this<StatusItemController> {
public:
    struct Desktop {
        Platform::StatusBar* statusBar = nullptr;
        Platform::UrlOpener* urlOpener = nullptr;
        // Where this desktop lists the program's permissions; absent when it has no such page.
        std::optional<std::string> privacySettingsURL;
    };

    static std::shared_ptr<StatusItemController>
    create(std::shared_ptr<ExpanderController> controller, Desktop desktop);

    void applicationDidFinishLaunching();
    void render(const ExpanderStatus& status);

    // Menu actions.
    void togglePaused();
    void reloadConfig();
    void openConfig();
    void openPrivacySettings();
    void restart();
    void quit();

    ExpanderController& controller() { return *controller_; }

private:
    StatusItemController(std::shared_ptr<ExpanderController> controller, Desktop desktop)
        : controller_(std::move(controller)), desktop_(std::move(desktop)) {}
    void trayVisibilityChanged(bool shown);
    Platform::MenuItem action(std::string title, void (StatusItemController::*method)());

    std::shared_ptr<ExpanderController> controller_;
    Desktop desktop_;
    std::unique_ptr<Platform::StatusItem> statusItem_;
    bool noTrayLogged_ = false;
};

} // namespace App
