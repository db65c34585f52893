#pragma once

#include "platform/subscription.h"

#include <atomic>
#include <functional>
#include <memory>

typedef struct _XDisplay Display;

namespace Platform {

class GLibMainLoop;

// One expander per display, whatever its runtime directory: the running instance owns the
// selection VANTREL_S<screen> on a connection of its own, the way X managers announce
// themselves, and the server drops the ownership when that connection ends.
class X11DisplayClaim {
public:
    enum class Outcome { claimed, heldByAnother, noDisplay };

    struct Result {
        Outcome outcome;
        std::unique_ptr<X11DisplayClaim> claim; // set when claimed
    };

    static Result take();
    ~X11DisplayClaim();
    X11DisplayClaim(const X11DisplayClaim&) = delete;
    X11DisplayClaim& operator=(const X11DisplayClaim&) = delete;

    // Serves the connection on `loop`; `onLost` runs there once, when the connection to the
    // X server is lost or another client takes the selection. Main thread only.
    void watch(GLibMainLoop& loop, std::function<void()> onLost);

private:
    X11DisplayClaim(Display* display, unsigned long selection, unsigned long window);
    void dispatch();

    Display* display_;
    unsigned long selection_;
    unsigned long window_;
    std::atomic<bool> lost_{false};
    bool ended_ = false;
    std::function<void()> onLost_;
    Subscription watch_;
};

} // namespace Platform
