/*
 * Opens a Wayland connection of its own and keeps it serviced from the GLib main loop.
 * connectToCompositor blocks for one roundtrip so that the globals have reached the listener;
 * watchCompositor then hands each wakeup to dispatchWaylandEvents and turns the first failure into
 * a single `lost` call.
 */
#include "platform/wayland/wayland_client.h"

#include "platform/glib/glib_main_loop.h"
#include "platform/wayland/wayland_dispatch.h"
#include "platform/wayland/wayland_roundtrip.h"
#include "platform/wayland/wayland_socket.h"

#include <wayland-client.h>

#include <chrono>
#include <memory>

namespace Platform {

bool connectToCompositor(wl_display*& display, wl_registry*& registry,
                         const wl_registry_listener* listener, void* data) {
    if (!waylandSocketCanBePlaced()) return false;
    display = wl_display_connect(nullptr);
    if (!display) return false;
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, listener, data);
    return roundtripWithin(display, std::chrono::milliseconds(1000));
}

Subscription watchCompositor(GLibMainLoop& loop, wl_display* display,
                             std::function<void()> afterRound, std::function<void()> lost) {
    // The callback below holds this only weakly: a strong reference there could keep the
    // subscription alive through its own callback. The returned Subscription carries the owning
    // reference.
    auto watch = std::make_shared<Subscription>();
    *watch = loop.watchConnection(
        wl_display_get_fd(display), [] { return false; },
        [display, afterRound = std::move(afterRound), lost = std::move(lost),
         weak = std::weak_ptr<Subscription>(watch)] {
            if (dispatchWaylandEvents(display)) {
                afterRound();
                return;
            }
            // Dropping the watch from inside its own dispatch is safe with GLib.
            if (auto w = weak.lock()) w->cancel();
            lost();
        });
    return Subscription([watch] { watch->cancel(); });
}

} // namespace Platform
