/*
 * Picks the seat and one manager out of the Wayland registry: a single roundtrip runs the callback
 * for the advertised globals. The callback writes through references into the caller's pointers,
 * which must start out null to be filled. Whatever was bound is the caller's to destroy, even
 * after a false result.
 */
#include "tests/wayland/seat_binding.h"

#include <wayland-client.h>

#include <cstring>

namespace Platform {

namespace {

struct Wanted {
    const wl_interface& managerInterface;
    wl_seat*& seat;
    void*& manager;
};

void bindGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto& w = *static_cast<Wanted*>(data);
    if (!w.seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        w.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (!w.manager && std::strcmp(interface, w.managerInterface.name) == 0)
        w.manager = wl_registry_bind(registry, name, &w.managerInterface, 1);
}

const wl_registry_listener registryListener = {bindGlobal, [](void*, wl_registry*, uint32_t) {}};

} // namespace

bool bindSeatAndManager(wl_display* display, const wl_interface& managerInterface, wl_seat*& seat,
                        void*& manager) {
    Wanted wanted{managerInterface, seat, manager};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &wanted);
    wl_display_roundtrip(display);
    // Goes before wanted leaves scope, since the listener points at it; the bound proxies outlive
    // the registry.
    wl_registry_destroy(registry);
    return seat && manager;
}

} // namespace Platform
