#pragma once

#include "platform/atspi/atspi_focus.h"
#include "platform/desktop_bus/desktop_bus.h"
#include "platform/glib/glib_main_loop.h"
#include "platform/input_methods/fcitx_input_method.h"
#include "platform/input_methods/ibus_input_method.h"
#include "platform/posix_process.h"
#include "platform/services.h"
#include "platform/status_notifier/status_notifier_item.h"
#include "platform/system_clock.h"
#include "platform/xdg_url_opener.h"

#include <memory>

namespace Platform {

// What a Linux desktop has whatever its display server: the main loop, the session bus and
// what lives on it (the tray, the AT-SPI focus, IBus, Fcitx5), the clock and this process.
// A backend holds it first, so that it outlives the backend's own services.
struct LinuxSession {
    GLibMainLoop loop;
    // The D-Bus services (accessibility, input methods, the tray) are the desktop's, not the
    // display server's.
    DesktopBus bus;
    StatusNotifierBar statusBar{bus};
    std::unique_ptr<AtspiFocus> atspiFocus;
    std::unique_ptr<IBusInputMethod> ibus;
    std::unique_ptr<FcitxInputMethod> fcitx;
    SystemClock clock;
    PosixProcess process;
    XdgUrlOpener urlOpener{process};

    // Once the display is open.
    void openInputMethods();
    AtspiFocus* openAtspiFocus();
    // The services every backend hands out the same way.
    void fillIn(Services& services);
};

} // namespace Platform
