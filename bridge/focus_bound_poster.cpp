/*
 * Guards key posting with a focus check before each press, and remembers the outcome for the
 * release that follows.
 */
#include "bridge/focus_bound_poster.h"

namespace Bridge {

void FocusBoundPoster::bind(std::function<bool()> focusStays,
                            std::optional<Platform::WindowFocus> expected) {
    focusStays_ = std::move(focusStays);
    expected_ = expected;
    left_ = false;
    pressRefused_ = false;
}

void FocusBoundPoster::release() {
    // Clears the check and the refusal flags too, so focusLeft() must be read before this.
    bind(nullptr);
}

bool FocusBoundPoster::post(const Platform::Event& event) {
    switch (event.type()) {
    case Platform::EventType::keyDown:
        if (!left_ && focusStays_ && !focusStays_()) left_ = true;
        pressRefused_ = left_;
        if (left_) return false;
        if (expected_) {
            const bool taken = poster_.postInto(event, *expected_);
            // Refused for a focus that moved after the check above: nothing more goes out.
            if (!taken && focusStays_ && !focusStays_()) left_ = true;
            // If the focus still holds, only this press and its release are lost; the next press
            // is tried again.
            pressRefused_ = !taken;
            return taken;
        }
        break;
    case Platform::EventType::keyUp:
        // A release without its press would confuse the application.
        if (pressRefused_) return false;
        break;
    default:
        if (left_) return false;
        break;
    }
    return poster_.post(event);
}

} // namespace Bridge
