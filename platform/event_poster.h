#pragma once

#include "platform/accessibility.h"
#include "platform/event.h"

namespace Platform {

// Puts events into the system's input stream where the hardware's own events enter, so that
// the focused application receives them as typing. Callable from any thread.
class EventPoster {
public:
    virtual ~EventPoster() = default;
    // False when the system refused the event (for example without the permission to post).
    virtual bool post(const Event& event) = 0;
    // Like post(), but a key press goes out only while the window focus is `expected`, as
    // one step with the check where the system can make it one (nothing else is taken
    // between them); elsewhere the caller's check just before is all there is.
    virtual bool postInto(const Event& event, const WindowFocus& expected) {
        (void)expected;
        return post(event);
    }
};

} // namespace Platform
