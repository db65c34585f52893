#pragma once

#include "platform/secure_input.h"
#include "platform/subscription.h"

#include <atomic>
#include <memory>

typedef struct _XDisplay Display;

namespace Platform {

class GLibMainLoop;

// Another client holding the keyboard (a screen locker, a password prompt, an open menu),
// reported as secure input: keys then go where no trigger was typed, yet RECORD still
// records them. Seen without taking the keyboard: a grab moves the focus away from the
// focus window with mode NotifyGrab and gives it back with NotifyUngrab, so the focus
// window (followed as it changes) is watched for those. A grabber that a window manager
// first activates shows only as an activation.
class X11KeyboardGrab final : public SecureInput {
public:
    // Null when the display cannot be opened. Main thread only.
    static std::unique_ptr<X11KeyboardGrab> open(GLibMainLoop& loop);
    ~X11KeyboardGrab() override;

    // Any thread.
    bool isEnabled() override { return grabbed_; }

private:
    X11KeyboardGrab(GLibMainLoop& loop, Display* display);
    void dispatch();
    void followFocus();

    Display* display_;
    std::atomic<bool> lost_{false};
    std::atomic<bool> grabbed_{false};
    unsigned long watched_ = 0;
    unsigned long activeAtom_ = 0;
    Subscription watch_;
};

} // namespace Platform
