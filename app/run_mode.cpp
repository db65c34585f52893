#include "app/run_mode.h"

#include "app/expander_controller.h"
#include "app/log.h"
#include "app/status_item_controller.h"
#include "bridge/instance_lock.h"
#include "core/text/language.h"
#include "platform/glib/glib_main_loop.h"
#include "platform/headless/headless_desktop.h"
#include "platform/posix_process.h"
#include "platform/xdg_url_opener.h"
#ifdef VANTREL_HAS_X11
#include "platform/x11/x11_platform.h"
#endif
#include "platform/system_clock.h"

#include <csignal>
#include <cstdio>
#include <functional>
#include <glib-unix.h>
#include <memory>
#include <unistd.h>

namespace App {

using Core::localized;

namespace {

// Everything run mode needs from the desktop, whichever backend provides it.
struct Backend {
    Platform::Services services;
    StatusItemController::Desktop desktop;
    // Called on the main thread once the loop has ended.
    std::function<void()> beforeExit;
};

// Run mode never ends but with the process, so what it builds lives as long (see below).
Backend openBackend() {
#ifdef VANTREL_HAS_X11
    if (auto* x11 = Platform::X11Platform::open().release()) {
        Backend b;
        b.services = x11->services();
        b.desktop.urlOpener = new Platform::XdgUrlOpener(*b.services.process);
        // What we serve on the clipboard would vanish with us: a clipboard manager keeps it,
        // else a small child process of ours.
        b.beforeExit = [x11] { x11->pasteboard().keepContentsAfterExit(); };
        return b;
    }
#endif
    // No display to reach: every query answers absent or false, and the poll keeps trying.
    auto* none = new Platform::HeadlessDesktop;
    auto* process = new Platform::PosixProcess;
    Backend b;
    b.services.mainLoop = new Platform::GLibMainLoop;
    b.services.clock = new Platform::SystemClock;
    b.services.eventPoster = none;
    b.services.eventTaps = none;
    b.services.inputSources = none;
    b.services.pasteboard = none;
    b.services.accessibility = none;
    b.services.workspace = none;
    b.services.permissions = none;
    b.services.secureInput = none;
    b.services.process = process;
    b.desktop.statusBar = none;
    b.desktop.urlOpener = new Platform::XdgUrlOpener(*process);
    return b;
}

gboolean onSignal(gpointer action) {
    (*static_cast<std::function<void()>*>(action))();
    return G_SOURCE_CONTINUE;
}

} // namespace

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

    Backend backend = openBackend();
    Platform::MainLoop& loop = *backend.services.mainLoop;
    auto controller =
        ExpanderController::create(store, ControllerEnvironment::forServices(backend.services));
    auto delegate = StatusItemController::create(controller, backend.desktop);
    loop.post([delegate] { delegate->applicationDidFinishLaunching(); });

    // Every backend runs GLib's default context, where these signal sources live. SIGHUP
    // reloads the configuration as the menu's command does: the way to reload from a
    // terminal, a script, or a desktop without a tray.
    std::function<void()> quit = [&loop] { loop.terminate(); };
    std::function<void()> reload = [delegate] { delegate->reloadConfig(); };
    g_unix_signal_add(SIGTERM, onSignal, &quit);
    g_unix_signal_add(SIGINT, onSignal, &quit);
    g_unix_signal_add(SIGHUP, onSignal, &reload);
    loop.run();
    controller->restoreClipboardBeforeQuit();
    if (backend.beforeExit) backend.beforeExit();

    // Quitting ends the process without clean-up: an expansion may still be running on the
    // work queue, and tearing the desktop down under it would be worse. The lock goes with
    // the process.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(0);
}

} // namespace App
