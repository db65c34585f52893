#include "platform/system_clock.h"

#include <cerrno>
#include <ctime>
#include <sys/prctl.h>

namespace Platform {

std::chrono::microseconds SystemClock::now() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SystemClock::sleepFor(std::chrono::microseconds duration) {
    if (duration.count() <= 0) return;
    // The kernel may wake a sleeper up to 50 us late by default to batch timers; every pacing
    // pause would add that, 25 of them to a 20-character replacement.
    thread_local const bool precise = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    static_cast<void>(precise);
    timespec request{static_cast<time_t>(duration.count() / 1000000),
                     static_cast<long>((duration.count() % 1000000) * 1000)};
    timespec remaining{};
    // A signal must not shorten a pacing pause.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
}

} // namespace Platform
