#include "app/run_mode.h"

#include "app/expander_controller.h"
#include "app/log.h"
#include "app/status_item_controller.h"
#include "bridge/instance_lock.h"
#include "core/text/language.h"
#include "platform/backend_choice/open_desktop.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace App {

using Core::localized;

int runMode(const ConfigStore& store) {
    std::unique_ptr<Bridge::InstanceLock> lock;
    try {
        lock = Bridge::InstanceLock::acquire(Bridge::InstanceLock::defaultPath());
    } catch (const Bridge::InstanceLockError& e) {
        log(e.message());
        return 1;
    }
    if (!lock) {
        log(localized("Vantrel is already running", "Vantrel 已經在執行"));
        return 1;
    }

    // Run mode never ends but with the process, so the desktop lives as long (see below).
    const auto say = [](const std::string& line) { log(line); };
    auto chooser = Platform::DesktopChooser::forThisSession(say, say);
    Platform::Desktop& desktop = *chooser.open().release();
    if (!desktop.claimSingleInstance()) {
        log(localized("Vantrel is already running", "Vantrel 已經在執行"));
        return 1;
    }
    const Platform::Services services = desktop.services();
    Platform::MainLoop& loop = *services.mainLoop;
    auto controller =
        ExpanderController::create(store, ControllerEnvironment::forServices(services));
    auto delegate =
        StatusItemController::create(controller, {services.statusBar, services.urlOpener, {}});
    loop.post([delegate] { delegate->applicationDidFinishLaunching(); });

    // SIGHUP reloads the configuration as the menu's command does: the way to reload from a
    // terminal, a script, or a desktop without a tray.
    // An expansion under way finishes first: quitting between its erasing the trigger and
    // its paste would leave the user's text without either.
    const auto quit = [&loop, controller] { controller->quit([&loop] { loop.terminate(); }); };
    auto onTerm = loop.onSignal(SIGTERM, quit);
    auto onInt = loop.onSignal(SIGINT, quit);
    auto onHup = loop.onSignal(SIGHUP, [delegate] { delegate->reloadConfig(); });
    // SIGUSR1 toggles "Enable Expansion", for keys bound in a desktop without a tray.
    auto onUsr1 = loop.onSignal(SIGUSR1, [delegate] { delegate->togglePaused(); });
    // Started without a display: once one opens, start again on it as at a normal start.
    bool restart = false;
    auto displayWatch = chooser.watchForBetter(desktop, loop, [&loop, &restart] {
        restart = true;
        loop.terminate();
    });
    int status = 0;
    desktop.onLost([&loop, &status, lost = services.texts.connectionLost] {
        log(lost);
        status = 1;
        loop.terminate();
    });
    loop.run();
    if (restart) {
        log(localized("A display is available; starting on it", "已有可用的顯示器，在其上啟動"));
        std::fflush(stderr);
        lock.reset();
        services.process->restartInPlace();
        log(localized("Could not start again; ending", "無法重新啟動，結束"));
        status = 1;
    }
    // Without a display there is nobody to hand the clipboard to. A quit caught in the middle
    // of an expansion puts the user's clipboard back first.
    if (status == 0 && !restart) {
        controller->restoreClipboardBeforeQuit();
        desktop.prepareForExit();
        // A relaunch without an application bundle: the same program and arguments again.
        if (services.process->restartRequested()) {
            std::fflush(stderr);
            lock.reset();
            services.process->restartInPlace();
            log(localized("Could not start again; ending", "無法重新啟動，結束"));
            status = 1;
        }
    }

    // Quitting ends the process without clean-up: an expansion may still be running on the
    // work queue, and tearing the desktop down under it would be worse. The lock goes with
    // the process.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

} // namespace App
