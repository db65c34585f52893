#include "platform/system_clock.h"

#include <cerrno>
#include <ctime>

namespace Platform {

std::chrono::microseconds SystemClock::now() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SystemClock::sleepFor(std::chrono::microseconds duration) {
    if (duration.count() <= 0) return;
    timespec request{static_cast<time_t>(duration.count() / 1000000),
                     static_cast<long>((duration.count() % 1000000) * 1000)};
    timespec remaining{};
    // A signal must not shorten a pacing pause.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
}

} // namespace Platform
