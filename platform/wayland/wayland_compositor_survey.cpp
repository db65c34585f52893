/*
 * Opens a short-lived connection, records the globals the compositor announces and, on request,
 * probes whether the seat's input method slot is free. noteGlobal fills a Survey during the first
 * roundtrip and binds just the seat and the input method manager, which askInputMethod needs. A
 * roundtrip that goes unanswered yields no offer at all, not a partial one. The Survey's proxies
 * and then the display are released on each way out.
 */
#include "platform/wayland/wayland_compositor_survey.h"

#include "platform/wayland/wayland_roundtrip.h"
#include "platform/wayland/wayland_socket.h"

#include <input-method-unstable-v2-client-protocol.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace Platform {

namespace {

using namespace std::chrono_literals;
using InputMethod = CompositorOffer::InputMethod;

// Each answer of the compositor is awaited this long at most.
constexpr auto answerLimit = 1000ms;

// Lives on surveyCompositor's stack and is handed to the listeners as their data, so it has to
// stay in place for as long as events are dispatched.
struct Survey {
    CompositorOffer offer;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    zwp_input_method_manager_v2* inputMethods = nullptr;
    bool unavailable = false;

    // A handle is null when its global was not announced, hence the checks. Destroying a proxy
    // needs the connection still open.
    ~Survey() {
        if (inputMethods) zwp_input_method_manager_v2_destroy(inputMethods);
        if (seat) wl_seat_destroy(seat);
        if (registry) wl_registry_destroy(registry);
    }
};

void noteGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                uint32_t version) {
    Survey& survey = *static_cast<Survey*>(data);
    CompositorOffer& offer = survey.offer;
    const std::string_view global(interface);
    // Records the announced version, not the bound one: a seat announced at version 7 becomes
    // "wl_seat v7" although version 1 is bound below.
    offer.globals.push_back(std::string(global) + " v" + std::to_string(version));
    if (global == wl_seat_interface.name) {
        offer.seat = true;
        // The first seat is the one an input method would serve.
        if (!survey.seat)
            survey.seat =
                static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (global == zwp_input_method_manager_v2_interface.name) {
        // Present but not probed; askInputMethod moves it on to `free` or `taken`.
        offer.inputMethod = InputMethod::unasked;
        if (!survey.inputMethods)
            survey.inputMethods = static_cast<zwp_input_method_manager_v2*>(
                wl_registry_bind(registry, name, &zwp_input_method_manager_v2_interface, 1));
    } else if (global == "zwp_virtual_keyboard_manager_v1") {
        offer.virtualKeyboard = true;
    } else if (global == "ext_data_control_manager_v1") {
        offer.extDataControl = true;
    } else if (global == "zwlr_data_control_manager_v1") {
        offer.wlrDataControl = true;
    } else if (global == "zwlr_foreign_toplevel_manager_v1") {
        offer.wlrForeignToplevel = true;
    } else if (global == "ext_foreign_toplevel_list_v1") {
        offer.extToplevelList = true;
    } else if (global == "zwp_text_input_manager_v3") {
        offer.textInput = true;
    }
}

void ignoreRemovedGlobal(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {noteGlobal, ignoreRemovedGlobal};

// Only `unavailable` matters here; the rest would come to an input method that stays.
const zwp_input_method_v2_listener inputMethodListener = {
    [](void*, zwp_input_method_v2*) {},
    [](void*, zwp_input_method_v2*) {},
    [](void*, zwp_input_method_v2*, const char*, uint32_t, uint32_t) {},
    [](void*, zwp_input_method_v2*, uint32_t) {},
    [](void*, zwp_input_method_v2*, uint32_t, uint32_t) {},
    [](void*, zwp_input_method_v2*) {},
    [](void* data, zwp_input_method_v2*) { static_cast<Survey*>(data)->unavailable = true; },
};

// Creates an input method on the seat and destroys it again: the compositor refuses a
// second one with `unavailable` at once.
bool askInputMethod(wl_display* display, Survey& survey) {
    zwp_input_method_v2* inputMethod =
        zwp_input_method_manager_v2_get_input_method(survey.inputMethods, survey.seat);
    zwp_input_method_v2_add_listener(inputMethod, &inputMethodListener, &survey);
    // A refusal arrives within this roundtrip, so silence by the end of it means that the slot was
    // given to us.
    const bool answered = roundtripWithin(display, answerLimit);
    zwp_input_method_v2_destroy(inputMethod);
    if (!answered) return false;
    survey.offer.inputMethod = survey.unavailable ? InputMethod::taken : InputMethod::free;
    // The destroy request was only buffered. This roundtrip makes sure the compositor has handled
    // it, so the slot is released before the caller goes on; no answer here discards the whole
    // survey.
    return roundtripWithin(display, answerLimit);
}

struct DisplayDisconnect {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};

} // namespace

std::optional<CompositorOffer> surveyCompositor(bool askInputMethodToo) {
    // A socket handed over in WAYLAND_SOCKET is for the process's one real connection.
    if (const char* handed = std::getenv("WAYLAND_SOCKET"); handed && *handed) return std::nullopt;
    if (!waylandSocketCanBePlaced()) return std::nullopt;
    std::unique_ptr<wl_display, DisplayDisconnect> display(wl_display_connect(nullptr));
    if (!display) return std::nullopt;
    // Declared after the display: its proxies go first.
    Survey survey;
    survey.registry = wl_display_get_registry(display.get());
    wl_registry_add_listener(survey.registry, &registryListener, &survey);
    if (!roundtripWithin(display.get(), answerLimit)) return std::nullopt;
    // With the seat or the manager missing there is nothing to probe: the offer keeps `absent` or
    // `unasked` and is still returned.
    if (askInputMethodToo && survey.inputMethods && survey.seat &&
        !askInputMethod(display.get(), survey))
        return std::nullopt;
    // The move is spelled out because a member of a local variable is not moved implicitly on
    // return.
    return std::move(survey.offer);
}

} // namespace Platform
