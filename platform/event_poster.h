#pragma once

#include "platform/event.h"

namespace Platform {

// Puts events into the system's input stream where the hardware's own events enter, so that
// the focused application receives them as typing. Callable from any thread.
class EventPoster {
public:
    virtual ~EventPoster() = default;
    // False when the system refused the event (for example without the permission to post).
    virtual bool post(const Event& event) = 0;
};

} // namespace Platform
