#pragma once

struct wl_display;
struct wl_interface;
struct wl_seat;

namespace Platform {

// A test client's globals: the seat and the one manager it works through (version 1 each),
// after one roundtrip. False when the compositor lacks either.
bool bindSeatAndManager(wl_display* display, const wl_interface& managerInterface, wl_seat*& seat,
                        void*& manager);

} // namespace Platform
