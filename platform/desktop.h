#pragma once

#include "platform/services.h"

#include <functional>

namespace Platform {

// One desktop as a whole: what a backend (X11, the simulated desktop, none at all) gives
// the program. It owns its services and is built and used on the main thread.
class Desktop {
public:
    virtual ~Desktop() = default;

    virtual Services services() = 0;

    // Makes this process the one expander on this desktop, for as long as it runs (on X11 a
    // selection owned the way X managers announce themselves). False when another instance
    // already is, whatever its runtime directory.
    virtual bool claimSingleInstance() { return true; }

    // Calls `handler` once on the main loop if the desktop goes away under us (the X server
    // ends, the session closes). Main thread; after claimSingleInstance.
    virtual void onLost(std::function<void()> handler) { (void)handler; }

    // Called on the main thread once the main loop has ended and the process is about to
    // exit: the last chance to hand over what would vanish with us (the clipboard).
    virtual void prepareForExit() {}
};

} // namespace Platform
