#include "bridge/focus_bound_poster.h"

namespace Bridge {

void FocusBoundPoster::bind(std::function<bool()> focusStays) {
    focusStays_ = std::move(focusStays);
    left_ = false;
    pressRefused_ = false;
}

void FocusBoundPoster::release() {
    bind(nullptr);
}

bool FocusBoundPoster::post(const Platform::Event& event) {
    switch (event.type()) {
    case Platform::EventType::keyDown:
        if (!left_ && focusStays_ && !focusStays_()) left_ = true;
        pressRefused_ = left_;
        if (left_) return false;
        break;
    case Platform::EventType::keyUp:
        if (pressRefused_) return false;
        break;
    default:
        if (left_) return false;
        break;
    }
    return poster_.post(event);
}

} // namespace Bridge
