#pragma once

#include "platform/pasteboard.h"
#include "platform/wayland/wayland_selection.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

// Keeps serving clipboard contents after this process has gone, as wl-copy does: a child
// process on a connection of its own sets the selection through wlr data-control with
// exactly these types and exits as soon as another client sets it (or the compositor goes).
class WaylandClipboardKeeper {
public:
    using Entries = std::vector<std::pair<std::string, Bytes>>;

    // Starts the child and waits (at most `timeout`) until its selection is set. False when
    // it could not; the caller's contents are then lost with it.
    static bool spawn(const Entries& entries, std::chrono::milliseconds timeout,
                      WaylandSelection which = WaylandSelection::clipboard);
};

} // namespace Platform
