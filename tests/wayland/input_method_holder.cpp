/*
 * Claims the seat's input method over a separate Wayland connection and keeps it while the object
 * lives. The constructor connects, binds the seat and manager, requests the input method and makes
 * one roundtrip to collect the answer, which holds then reports. Any step that fails leaves the
 * later pointers null.
 */
#include "tests/wayland/input_method_holder.h"

#include "tests/wayland/seat_binding.h"

#include <input-method-unstable-v2-client-protocol.h>
#include <wayland-client.h>

namespace Platform {

struct InputMethodHolder::Connection {
    wl_display* display = wl_display_connect(nullptr);
    wl_seat* seat = nullptr;
    zwp_input_method_manager_v2* manager = nullptr;
    zwp_input_method_v2* inputMethod = nullptr;
    bool unavailable = false;

    // Proxies must go before the connection they belong to. Each is checked because the
    // constructor may have stopped early.
    ~Connection() {
        if (inputMethod) zwp_input_method_v2_destroy(inputMethod);
        if (manager) zwp_input_method_manager_v2_destroy(manager);
        if (seat) wl_seat_destroy(seat);
        if (display) wl_display_disconnect(display);
    }
};

namespace {

// The empty handlers are needed because libwayland aborts when an event arrives for a null
// listener entry.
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
    void* manager = nullptr;
    if (!bindSeatAndManager(c.display, zwp_input_method_manager_v2_interface, c.seat, manager))
        return;
    c.manager = static_cast<zwp_input_method_manager_v2*>(manager);
    c.inputMethod = zwp_input_method_manager_v2_get_input_method(c.manager, c.seat);
    zwp_input_method_v2_add_listener(c.inputMethod, &listener, &c);
    // A refusal sent in answer to the request arrives before this returns. Nothing dispatches
    // events afterwards, so holds keeps reporting this outcome.
    wl_display_roundtrip(c.display);
}

// Defined here because unique_ptr needs the complete Connection type to delete it.
InputMethodHolder::~InputMethodHolder() = default;

bool InputMethodHolder::holds() const {
    return connection_->inputMethod && !connection_->unavailable;
}

} // namespace Platform
