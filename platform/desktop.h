#pragma once

#include "platform/services.h"

namespace Platform {

// One desktop as a whole: what a backend (X11, the simulated desktop, none at all) gives
// the program. It owns its services and is built and used on the main thread.
class Desktop {
public:
    virtual ~Desktop() = default;

    virtual Services services() = 0;

    // Called on the main thread once the main loop has ended and the process is about to
    // exit: the last chance to hand over what would vanish with us (the clipboard).
    virtual void prepareForExit() {}
};

} // namespace Platform
