#pragma once

#include "platform/clock.h"

namespace Platform {

// The real monotonic clock.
class SystemClock final : public Clock {
public:
    std::chrono::microseconds now() override;
    void sleepFor(std::chrono::microseconds duration) override;
};

} // namespace Platform
