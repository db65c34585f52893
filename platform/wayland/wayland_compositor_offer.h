#pragma once

#include <string>
#include <vector>

namespace Platform {

// What a Wayland compositor offers the backend, as its registry and seat tell it.
struct CompositorOffer {
    // The seat's one input method slot, as far as it was asked.
    enum class InputMethod {
        absent,  // no zwp_input_method_manager_v2
        unasked, // the manager is there; no input method was created to see
        free,    // ours was accepted (and destroyed again)
        taken,   // ours got `unavailable`: another input method holds the seat
    };

    InputMethod inputMethod = InputMethod::absent;
    bool virtualKeyboard = false;    // zwp_virtual_keyboard_manager_v1
    bool extDataControl = false;     // ext_data_control_manager_v1
    bool wlrDataControl = false;     // zwlr_data_control_manager_v1
    bool wlrForeignToplevel = false; // zwlr_foreign_toplevel_manager_v1
    bool extToplevelList = false;    // ext_foreign_toplevel_list_v1
    bool textInput = false;          // zwp_text_input_manager_v3
    bool seat = false;               // wl_seat
    // Every global as "interface vN", in the order announced.
    std::vector<std::string> globals;

    // Listening and typing: the input method's keyboard grab and a virtual keyboard to pass
    // the keys on, on a seat.
    bool hasWhatTheBackendNeeds() const;
};

} // namespace Platform
