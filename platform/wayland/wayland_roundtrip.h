#pragma once

#include <chrono>

struct wl_display;

namespace Platform {

// wl_display_roundtrip with a limit: a compositor that stops answering must not hang the
// caller. False when the limit passed or the connection failed.
bool roundtripWithin(wl_display* display, std::chrono::milliseconds limit);

} // namespace Platform
