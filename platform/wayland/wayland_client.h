#pragma once

#include "platform/subscription.h"

#include <functional>

struct wl_display;
struct wl_registry;
struct wl_registry_listener;

namespace Platform {

class GLibMainLoop;

// One service's own connection to the compositor named by WAYLAND_DISPLAY: the globals are
// announced to `listener` with `data` before this returns (one roundtrip, a second at most).
// False when no compositor answers; `display` and `registry` are then whatever was made.
bool connectToCompositor(wl_display*& display, wl_registry*& registry,
                         const wl_registry_listener* listener, void* data);

// Runs a dispatch round on the main loop whenever the connection has something, then
// `afterRound`; `lost` runs once, and the watch ends, when the connection fails.
Subscription watchCompositor(GLibMainLoop& loop, wl_display* display,
                             std::function<void()> afterRound, std::function<void()> lost);

} // namespace Platform
