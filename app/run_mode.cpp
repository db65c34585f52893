#include "app/run_mode.h"

#include "app/expander_controller.h"
#include "app/log.h"
#include "app/status_item_controller.h"
#include "bridge/instance_lock.h"
#include "core/text/language.h"
#include "platform/glib/glib_main_loop.h"
#include "platform/headless/headless_desktop.h"
#include "platform/posix_process.h"
#include "platform/system_clock.h"

#include <csignal>
#include <cstdio>
#include <glib-unix.h>
#include <memory>
#include <unistd.h>

namespace Vantrel {

using ExpanderCore::localized;

namespace {

// Everything run mode needs from the desktop, whichever backend provides it.
struct Backend {
    Platform::Services services;
    StatusItemController::Desktop desktop;
};

Backend headlessBackend(Platform::GLibMainLoop& loop, Platform::SystemClock& clock,
                        Platform::PosixProcess& process, Platform::HeadlessDesktop& none) {
    Backend b;
    b.services.mainLoop = &loop;
    b.services.clock = &clock;
    b.services.eventPoster = &none;
    b.services.eventTaps = &none;
    b.services.inputSources = &none;
    b.services.pasteboard = &none;
    b.services.accessibility = &none;
    b.services.workspace = &none;
    b.services.permissions = &none;
    b.services.secureInput = &none;
    b.services.process = &process;
    b.desktop.statusBar = &none;
    b.desktop.urlOpener = &none;
    return b;
}

} // namespace

int runMode(const ConfigStore& store) {
    std::unique_ptr<MacBridge::InstanceLock> lock;
    try {
        lock = MacBridge::InstanceLock::acquire(MacBridge::InstanceLock::defaultPath());
    } catch (const MacBridge::InstanceLockError& e) {
        log(e.message());
        return 1;
    }
    if (!lock) {
        log(localized("Vantrel is already running", "Vantrel 已經在執行"));
        return 1;
    }

    Platform::GLibMainLoop loop;
    loop.terminateOnSignals();
    Platform::SystemClock clock;
    Platform::PosixProcess process;
    Platform::HeadlessDesktop none;
    Backend backend = headlessBackend(loop, clock, process, none);

    auto controller =
        ExpanderController::create(store, ControllerEnvironment::forServices(backend.services));
    auto delegate = StatusItemController::create(controller, backend.desktop);
    loop.post([delegate] { delegate->applicationDidFinishLaunching(); });
    // SIGHUP reloads the configuration, as the menu's command does: the way to reload from
    // a terminal or a script, and on a desktop without a tray.
    const guint hangup = g_unix_signal_add(
        SIGHUP,
        [](gpointer data) -> gboolean {
            static_cast<StatusItemController*>(data)->reloadConfig();
            return G_SOURCE_CONTINUE;
        },
        delegate.get());
    loop.run();
    g_source_remove(hangup);
    // Quitting ends the process without clean-up: an expansion may still be running on the
    // work queue, and tearing the desktop down under it would be worse. The lock goes with
    // the process.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(0);
}

} // namespace Vantrel
