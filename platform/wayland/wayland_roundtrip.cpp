/*
 * Sends a sync request and dispatches events until the compositor answers it or the limit runs
 * out. One deadline is fixed at entry and handed down to each read, so the limit covers the whole
 * wait and not each step. The answer arrives as a callback that sets a local flag, which the loop
 * tests.
 */
#include "platform/wayland/wayland_roundtrip.h"

#include <wayland-client.h>

#include <cerrno>
#include <poll.h>

namespace Platform {

namespace {

void markDone(void* data, wl_callback*, uint32_t) {
    *static_cast<bool*>(data) = true;
}

const wl_callback_listener doneListener = {markDone};

// Waits until the connection can be read or `deadline` passes.
bool readableBefore(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast drops fractions, so with 0.9 ms left the deadline counts as passed.
        if (left.count() <= 0) return false;
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// One read of the connection, with what it brought dispatched.
bool readAndDispatch(wl_display* display, std::chrono::steady_clock::time_point deadline) {
    // Non-zero means events are already queued: they have to be dispatched before a read can be
    // prepared.
    if (wl_display_prepare_read(display) != 0) return wl_display_dispatch_pending(display) >= 0;
    if ((wl_display_flush(display) < 0 && errno != EAGAIN) ||
        !readableBefore(wl_display_get_fd(display), deadline)) {
        // A prepared read must be read or cancelled, or other reading threads would wait on it.
        wl_display_cancel_read(display);
        return false;
    }
    return wl_display_read_events(display) == 0 && wl_display_dispatch_pending(display) >= 0;
}

} // namespace

bool roundtripWithin(wl_display* display, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool done = false;
    wl_callback* callback = wl_display_sync(display);
    if (!callback) return false;
    wl_callback_add_listener(callback, &doneListener, &done);
    bool alive = true;
    while (alive && !done)
        alive = readAndDispatch(display, deadline);
    // Also destroyed unanswered, since a late answer would write to `done` after it is gone.
    wl_callback_destroy(callback);
    return done;
}

} // namespace Platform
