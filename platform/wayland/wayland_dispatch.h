#pragma once

struct wl_display;

namespace Platform {

// One round on a connection the main loop found readable: reads what is there without
// waiting, dispatches every queued event, flushes what the handlers sent. False once the
// connection is lost.
bool dispatchWaylandEvents(wl_display* display);

} // namespace Platform
