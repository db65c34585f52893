#pragma once

#include <atomic>

typedef struct _XDisplay Display;

namespace Platform {

// X errors are expected (windows vanish between two requests) and never fatal here.
class X11Errors {
public:
    // Installs the process-wide handlers once: protocol errors are recorded, not fatal.
    static void install();
    // The loss of `display`'s connection sets `lost` instead of ending the process; the owner
    // then stops using the connection. `lost` must outlive `display`.
    static void survive(Display* display, const char* name, std::atomic<bool>* lost);
    // The error code of the last protocol error reported on this thread, and clears it.
    static int takeLastError();
};

} // namespace Platform
