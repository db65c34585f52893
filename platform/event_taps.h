#pragma once

#include "platform/event.h"
#include "platform/event_tap_handle.h"

#include <functional>
#include <memory>

namespace Platform {

// Creates listen-only taps on the user's session input. The callback runs on the main loop
// with every event whose type bit is in the mask, and with an event of type
// tapDisabledByTimeout or tapDisabledByUserInput when the system switches the tap off.
// A tap never alters or delays what applications receive.
class EventTaps {
public:
    using Callback = std::function<void(const Event&)>;

    virtual ~EventTaps() = default;
    // Whether taps also report the key presses we post, in order with the user's, and the
    // moments an application takes our pasted text (X11's RECORD does; a Wayland input
    // method or virtual keyboard does not). Without it nothing of ours ever comes back.
    virtual bool reportsOwnEvents() const { return true; }
    // Null when the system refuses (for example without the input-monitoring permission).
    // The new tap is enabled.
    virtual std::unique_ptr<EventTapHandle> createListenOnlyTap(EventMask mask,
                                                                Callback callback) = 0;
};

} // namespace Platform
