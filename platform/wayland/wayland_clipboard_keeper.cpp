/*
 * Serves a list of typed clipboard contents from a detached child process. spawn starts the child;
 * keep connects, binds the seat and the data-control manager, offers each type, sets the selection
 * and reports readiness with one byte. From there the child lives in its dispatch loop: a paste
 * request writes the matching bytes, and cancellation or a failed connection ends the process. The
 * Keeper on keep's stack is the state the listeners share, valid throughout because keep never
 * returns.
 */
#include "platform/wayland/wayland_clipboard_keeper.h"

#include "platform/detached_child.h"
#include "platform/wayland/wayland_client.h"
#include "platform/wayland/wayland_transfer.h"

#include <wayland-client.h>
#include <wlr-data-control-unstable-v1-client-protocol.h>

#include <csignal>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace Platform {

namespace {

using Entries = WaylandClipboardKeeper::Entries;

constexpr auto transferLimit = std::chrono::seconds(5);

struct Keeper {
    const Entries* entries;
    wl_seat* seat = nullptr;
    zwlr_data_control_manager_v1* manager = nullptr;
};

void bindGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                uint32_t version) {
    auto& k = *static_cast<Keeper*>(data);
    const std::string_view global(interface);
    // The first seat and the first manager win. The manager's version is capped at 2: an announced
    // 1 binds 1, an announced 3 binds 2. Asking for more than was announced would be a protocol
    // error.
    if (!k.seat && global == wl_seat_interface.name)
        k.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!k.manager && global == zwlr_data_control_manager_v1_interface.name)
        k.manager = static_cast<zwlr_data_control_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_data_control_manager_v1_interface, version < 2 ? version : 2));
}

const wl_registry_listener registryListener = {bindGlobal, [](void*, wl_registry*, uint32_t) {}};

const zwlr_data_control_source_v1_listener sourceListener = {
    [](void* data, zwlr_data_control_source_v1*, const char* mimeType, int32_t fd) {
        const auto& k = *static_cast<Keeper*>(data);
        for (const auto& [type, bytes] : *k.entries)
            if (type == mimeType) {
                // The deadline bounds how long a reader that stops reading can hold up this child,
                // which serves one request at a time.
                writeAll(fd, bytes, std::chrono::steady_clock::now() + transferLimit);
                break;
            }
        // Closed also when no type matched: the reader then sees end of file instead of waiting
        // for data.
        close(fd);
    },
    // Someone else set the selection: nothing of ours is left to serve.
    [](void*, zwlr_data_control_source_v1*) { _exit(0); },
};

// The child: serves `entries` until its source is cancelled. _exit throughout, because exit()
// would run the parent's clean-up in this copy of it.
[[noreturn]] void keep(const Entries& entries, WaylandSelection which, int ready) {
    std::signal(SIGPIPE, SIG_IGN); // a reader that goes away mid-transfer
    Keeper k{&entries};
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    if (!connectToCompositor(display, registry, &registryListener, &k) || !k.seat || !k.manager)
        _exit(1);
    zwlr_data_control_device_v1* device =
        zwlr_data_control_manager_v1_get_data_device(k.manager, k.seat);
    zwlr_data_control_source_v1* source =
        zwlr_data_control_manager_v1_create_data_source(k.manager);
    zwlr_data_control_source_v1_add_listener(source, &sourceListener, &k);
    for (const auto& entry : entries)
        zwlr_data_control_source_v1_offer(source, entry.first.c_str());
    if (which == WaylandSelection::primary)
        zwlr_data_control_device_v1_set_primary_selection(device, source);
    else
        zwlr_data_control_device_v1_set_selection(device, source);
    // Requests are only buffered until now. The roundtrip makes sure the compositor has processed
    // them before the parent is told that the selection is set.
    if (wl_display_roundtrip(display) < 0) _exit(1);
    const char byte = 1;
    if (write(ready, &byte, 1) != 1) _exit(1);
    close(ready);
    while (wl_display_dispatch(display) >= 0) {
    }
    _exit(0); // the compositor went away
}

} // namespace

bool WaylandClipboardKeeper::spawn(const Entries& entries, std::chrono::milliseconds timeout,
                                   WaylandSelection which) {
    if (entries.empty()) return false;
    return startDetachedChild([&](int ready) { keep(entries, which, ready); }, timeout);
}

} // namespace Platform
