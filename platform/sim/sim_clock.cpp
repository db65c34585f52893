/*
 * Keeps a virtual time that moves only when a caller advances it, running the scheduled actions
 * that fall due on the way.
 */
#include "platform/sim/sim_clock.h"

namespace Platform {

std::chrono::microseconds SimClock::now() {
    std::lock_guard lock(mutex_);
    return now_;
}

void SimClock::sleepFor(std::chrono::microseconds duration) {
    if (duration.count() > 0) advance(duration);
}

void SimClock::advance(std::chrono::microseconds duration) {
    std::chrono::microseconds target;
    {
        std::lock_guard lock(mutex_);
        target = now_ + duration;
    }
    advanceTo(target);
}

void SimClock::advanceTo(std::chrono::microseconds time) {
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard lock(mutex_);
            auto first = actions_.begin();
            if (first == actions_.end() || first->first > time) {
                // A target already passed leaves the time alone, so the clock never runs
                // backwards.
                if (time > now_) now_ = time;
                return;
            }
            if (first->first > now_) now_ = first->first;
            action = std::move(first->second);
            actions_.erase(first);
        }
        // Runs unlocked and already removed from the map, so it may schedule or sleep itself. From
        // 0 to 10, an action at 4 sees now() as 4.
        action();
    }
}

void SimClock::at(std::chrono::microseconds time, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    actions_.emplace(time, std::move(action));
}

std::optional<std::chrono::microseconds> SimClock::nextActionTime() {
    std::lock_guard lock(mutex_);
    if (actions_.empty()) return std::nullopt;
    return actions_.begin()->first;
}

} // namespace Platform
