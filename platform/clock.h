#pragma once

#include <chrono>

namespace Platform {

// Monotonic time and sleeping, so that waits can be simulated.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::microseconds now() = 0;
    // Blocks the calling thread for `duration` (nothing when it is not positive).
    virtual void sleepFor(std::chrono::microseconds duration) = 0;
};

} // namespace Platform
