/*
 * Draws an ExpanderStatus as a tray icon with its tooltip and menu, and passes the menu's choices
 * on to the controller, the URL opener or the main loop. applicationDidFinishLaunching() creates
 * the status item, hooks up the callbacks and starts the controller; from then on each reported
 * status goes through render(), which builds the menu anew. The callbacks hold weak pointers,
 * because strong ones would let this object keep itself alive through the controller and the item
 * it owns. Without a status item render() does nothing, but the commands still work when called
 * directly.
 */
#include "app/status_item_controller.h"

#include "bridge/relauncher.h"
#include "core/text/language.h"

namespace App {

using Core::localized;
using Platform::MenuItem;

std::shared_ptr<StatusItemController>
StatusItemController::create(std::shared_ptr<ExpanderController> controller, Desktop desktop) {
    // std::make_shared cannot reach the private constructor. A shared owner is needed before
    // launching, as weak_from_this() gives an empty pointer without one.
    return std::shared_ptr<StatusItemController>(
        new StatusItemController(std::move(controller), std::move(desktop)));
}

void StatusItemController::applicationDidFinishLaunching() {
    std::weak_ptr<StatusItemController> weak = weak_from_this();
    if (desktop_.statusBar != nullptr) statusItem_ = desktop_.statusBar->createStatusItem();
    if (statusItem_)
        statusItem_->observeVisibility([weak](bool shown) {
            if (auto self = weak.lock()) self->trayVisibilityChanged(shown);
        });
    // Set before start(), so a status reported while starting is drawn too; the render() at the
    // end covers the case where none was.
    controller_->onStatusChange = [weak](const ExpanderStatus& status) {
        if (auto self = weak.lock()) self->render(status);
    };
    controller_->start();
    // No status area at all (no session bus) is no tray either.
    if (!statusItem_) trayVisibilityChanged(false);
    render(controller_->status());
}

MenuItem StatusItemController::action(std::string title, void (StatusItemController::*method)()) {
    std::weak_ptr<StatusItemController> weak = weak_from_this();
    MenuItem item;
    item.title = std::move(title);
    item.action = [weak, method] {
        if (auto self = weak.lock()) ((*self).*method)();
    };
    return item;
}

void StatusItemController::render(const ExpanderStatus& s) {
    if (!statusItem_) return;
    // A missing permission or a tap that is not listening outranks secure input: with both a
    // missing permission and secureInput the icon is the triangle, not the lock.
    const bool working = s.missingPermissions.empty() && s.listening;
    const std::string symbol =
        working ? (s.secureInput ? "lock.fill" : "keyboard") : "exclamationmark.triangle";
    // The title stands in for a symbol that could not be set, and is cleared otherwise so that an
    // earlier "⌨" does not stay beside the icon.
    if (statusItem_->setSymbol(symbol, "Vantrel"))
        statusItem_->setTitle("");
    else
        statusItem_->setTitle("⌨");
    // Wider than the test for the symbol: when merely paused, the icon is still the keyboard, but
    // dimmed.
    statusItem_->setAppearsDisabled(!s.missingPermissions.empty() || s.restartRequired ||
                                    !s.listening || s.paused || !s.enabledInConfig ||
                                    s.secureInput);
    const std::string summary = s.summary();
    statusItem_->setToolTip(localized("Vantrel: " + summary, "Vantrel：" + summary));

    std::vector<MenuItem> menu;
    menu.push_back({MenuItem::Kind::label, summary, false, false, {}});
    if (s.configProblem)
        menu.push_back({MenuItem::Kind::label, "⚠ " + *s.configProblem, false, false, {}});
    menu.push_back(MenuItem::separator());
    MenuItem enable =
        action(localized("Enable Expansion", "啟用展開"), &StatusItemController::togglePaused);
    enable.checkable = true;
    // Follows the pause alone. With expansion turned off in the configuration and no pause, the
    // item stays checked while the icon is dimmed.
    enable.checked = !s.paused;
    menu.push_back(std::move(enable));
    menu.push_back(
        action(localized("Reload Config", "重新載入設定"), &StatusItemController::reloadConfig));
    menu.push_back(
        action(localized("Open Config File", "開啟設定檔"), &StatusItemController::openConfig));
    // Only a desktop with a page that grants the permissions has something to open here.
    if (!s.missingPermissions.empty() && desktop_.privacySettingsURL)
        menu.push_back(action(localized("Open Privacy Settings…", "開啟隱私權設定…"),
                              &StatusItemController::openPrivacySettings));
    menu.push_back(MenuItem::separator());
    Platform::Services& services = controller_->services();
    if (Bridge::Relauncher::canRelaunch(*services.process) || s.restartRequired)
        menu.push_back(action(localized("Restart Vantrel", "重新啟動 Vantrel"),
                              &StatusItemController::restart));
    menu.push_back(action(localized("Quit", "結束"), &StatusItemController::quit));
    statusItem_->setMenu(std::move(menu));
}

void StatusItemController::trayVisibilityChanged(bool shown) {
    // Reached from launching and from the visibility callback, so the flag keeps a tray that comes
    // and goes from logging the hint again.
    if (shown || noTrayLogged_) return;
    noTrayLogged_ = true;
    controller_->log(localized(
        "No tray is available; running without an icon (kill -USR1 pauses, kill -HUP reloads)",
        "沒有可用的系統匣，以無圖示方式執行（kill -USR1 暫停、kill -HUP 重新載入設定）"));
}

void StatusItemController::togglePaused() {
    // Flips the controller's present state, not the one the menu was drawn with, so the result is
    // right after a SIGUSR1 as well.
    controller_->setPaused(!controller_->status().paused);
}

void StatusItemController::reloadConfig() {
    controller_->reloadConfig();
}

void StatusItemController::openConfig() {
    if (desktop_.urlOpener != nullptr)
        desktop_.urlOpener->open(controller_->store().url().string());
}

void StatusItemController::openPrivacySettings() {
    if (desktop_.urlOpener != nullptr && desktop_.privacySettingsURL)
        desktop_.urlOpener->open(*desktop_.privacySettingsURL);
}

void StatusItemController::restart() {
    Platform::Services& services = controller_->services();
    Bridge::Relauncher::relaunch(*services.process, *services.mainLoop);
}

void StatusItemController::quit() {
    // Only ends the main loop; restoring the clipboard and ending the process follow in runMode()
    // once loop.run() returns.
    controller_->services().mainLoop->terminate();
}

} // namespace App
