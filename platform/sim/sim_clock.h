#pragma once

#include "platform/clock.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace Platform {

// Virtual time: sleeping moves the clock forward at once, so timed code runs instantly and
// always the same way. Actions scheduled with at() run on whichever thread moves time past
// them, in time order, before that thread's sleep returns.
class SimClock final : public Clock {
public:
    std::chrono::microseconds now() override;
    void sleepFor(std::chrono::microseconds duration) override;

    void advance(std::chrono::microseconds duration);
    void advanceTo(std::chrono::microseconds time);
    void at(std::chrono::microseconds time, std::function<void()> action);
    // When the earliest action still to run is due.
    std::optional<std::chrono::microseconds> nextActionTime();

private:
    std::mutex mutex_;
    std::chrono::microseconds now_{0};
    std::multimap<std::chrono::microseconds, std::function<void()>> actions_;
};

} // namespace Platform
