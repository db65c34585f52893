#pragma once

#include "platform/event_poster.h"
#include "platform/event_taps.h"

#include <functional>

namespace Bridge {

// Where the taps do not report our own key presses (a Wayland virtual keyboard or input
// method), stands in for that echo: each press the system took is told at once, right after
// it went out, so that it takes its place among the user's keys heard so far. Where they do,
// it only passes events on.
class EchoingPoster final : public Platform::EventPoster {
public:
    EchoingPoster(Platform::EventPoster& poster, const Platform::EventTaps& taps,
                  std::function<void()> pressPosted)
        : poster_(poster), taps_(taps), pressPosted_(std::move(pressPosted)) {}

    bool post(const Platform::Event& event) override { return told(event, poster_.post(event)); }
    bool postInto(const Platform::Event& event, const Platform::WindowFocus& expected) override {
        return told(event, poster_.postInto(event, expected));
    }

private:
    bool told(const Platform::Event& event, bool taken) {
        if (taken && event.type() == Platform::EventType::keyDown && pressPosted_ &&
            !taps_.reportsOwnEvents())
            pressPosted_();
        return taken;
    }

    Platform::EventPoster& poster_;
    const Platform::EventTaps& taps_;
    std::function<void()> pressPosted_;
};

} // namespace Bridge
