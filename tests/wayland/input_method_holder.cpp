#include "tests/wayland/input_method_holder.h"

#include <input-method-unstable-v2-client-protocol.h>
#include <wayland-client.h>

#include <cstring>

namespace Platform {

struct InputMethodHolder::Connection {
    wl_display* display = wl_display_connect(nullptr);
    wl_seat* seat = nullptr;
    zwp_input_method_manager_v2* manager = nullptr;
    zwp_input_method_v2* inputMethod = nullptr;
    bool unavailable = false;

    ~Connection() {
        if (inputMethod) zwp_input_method_v2_destroy(inputMethod);
        if (manager) zwp_input_method_manager_v2_destroy(manager);
        if (seat) wl_seat_destroy(seat);
        if (display) wl_display_disconnect(display);
    }
};

namespace {

void bindGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto& c = *static_cast<InputMethodHolder::Connection*>(data);
    if (!c.seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        c.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (!c.manager && std::strcmp(interface, zwp_input_method_manager_v2_interface.name) == 0)
        c.manager = static_cast<zwp_input_method_manager_v2*>(
            wl_registry_bind(registry, name, &zwp_input_method_manager_v2_interface, 1));
}

const wl_registry_listener registryListener = {bindGlobal, [](void*, wl_registry*, uint32_t) {}};

const zwp_input_method_v2_listener listener = {
    [](void*, zwp_input_method_v2*) {},
    [](void*, zwp_input_method_v2*) {},
    [](void*, zwp_input_method_v2*, const char*, uint32_t, uint32_t) {},
    [](void*, zwp_input_method_v2*, uint32_t) {},
    [](void*, zwp_input_method_v2*, uint32_t, uint32_t) {},
    [](void*, zwp_input_method_v2*) {},
    [](void* data, zwp_input_method_v2*) {
        static_cast<InputMethodHolder::Connection*>(data)->unavailable = true;
    },
};

} // namespace

InputMethodHolder::InputMethodHolder() : connection_(std::make_unique<Connection>()) {
    Connection& c = *connection_;
    if (!c.display) return;
    wl_registry* registry = wl_display_get_registry(c.display);
    wl_registry_add_listener(registry, &registryListener, &c);
    wl_display_roundtrip(c.display);
    wl_registry_destroy(registry);
    if (!c.seat || !c.manager) return;
    c.inputMethod = zwp_input_method_manager_v2_get_input_method(c.manager, c.seat);
    zwp_input_method_v2_add_listener(c.inputMethod, &listener, &c);
    wl_display_roundtrip(c.display);
}

InputMethodHolder::~InputMethodHolder() = default;

bool InputMethodHolder::holds() const {
    return connection_->inputMethod && !connection_->unavailable;
}

} // namespace Platform
