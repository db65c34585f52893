/*
 * Runs one round of read, dispatch and flush on a Wayland connection without blocking.
 */
#include "platform/wayland/wayland_dispatch.h"

#include <wayland-client.h>

#include <cerrno>
#include <poll.h>

namespace Platform {

bool dispatchWaylandEvents(wl_display* display) {
    // Nonzero means that events are already queued; they are dispatched below without a read.
    // After a zero, a read or a cancel must follow.
    if (wl_display_prepare_read(display) == 0) {
        pollfd readable{wl_display_get_fd(display), POLLIN, 0};
        if (::poll(&readable, 1, 0) > 0) {
            if (wl_display_read_events(display) != 0) return false;
        } else {
            wl_display_cancel_read(display);
        }
    }
    if (wl_display_dispatch_pending(display) < 0) return false;
    // A full socket buffer is not a lost connection: the remainder stays queued for a later flush.
    return wl_display_flush(display) >= 0 || errno == EAGAIN;
}

} // namespace Platform
