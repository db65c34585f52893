#pragma once

#include "platform/clock.h"

#include <chrono>
#include <optional>

namespace Bridge {

// Presses keyPressPause apart when each needs checks before it. The checks for the next
// press run at the end of the pause after the previous one, starting as long before it is
// over as they took last time, so that the presses keep to the pause however long the checks
// take while they take less. Starting them later would leave a key of the user's less time to
// come between check and press, but the press would then wait for them.
class PressPacing {
public:
    explicit PressPacing(Platform::Clock& clock) : clock_(clock) {}

    // Before the checks for a press: waits until they are due.
    void checksDue();
    // After the checks: waits out the rest of the pause, then takes the press to go out now.
    void pressDue();
    // Waits out the pause after the last press.
    void finish();

private:
    Platform::Clock& clock_;
    std::optional<std::chrono::microseconds> lastPress_;
    std::chrono::microseconds checksBegan_{0};
    std::chrono::microseconds checksTook_{0};
};

} // namespace Bridge
