#include "bridge/event_tap.h"

#include "bridge/event_classifier.h"
#include "bridge/synthetic_events.h"

namespace Bridge {

bool EventTap::start() {
    if (tap_) return true;
    // The handle dies with the tap, and with it every later call of this handler.
    tap_ = taps_.createListenOnlyTap(eventMask, [this](const Platform::Event& e) { handle(e); });
    return tap_ != nullptr;
}

void EventTap::stop() {
    if (!tap_) return;
    tap_->setEnabled(false);
    tap_.reset();
}

void EventTap::handle(const Platform::Event& event) {
    using Platform::EventType;
    if (event.type() == EventType::tapDisabledByTimeout ||
        event.type() == EventType::tapDisabledByUserInput) {
        if (tap_) {
            tap_->setEnabled(true);
            // A tap that stays off has lost its connection: make it anew. When that fails,
            // isRunning() says so and the next poll tries again.
            if (!tap_->isEnabled()) {
                tap_.reset();
                start();
            }
        }
        // Whatever was typed while we were deaf is unknown.
        if (onEvent) onEvent(Core::InputEvent::reset());
        return;
    }
    if (event.type() == EventType::pasteboardDataSent) {
        if (onOwnPasteTaken) onOwnPasteTaken();
        return;
    }
    if (event.type() == EventType::ownKeyDropped) {
        if (onOwnKeyDropped) onOwnKeyDropped();
        return;
    }
    if (SyntheticEvents::isSynthetic(event)) {
        if (event.type() == EventType::keyDown && onOwnKeyDown) onOwnKeyDown();
        return;
    }
    auto input =
        EventClassifier::classify(event.type(), event.flags(), event.keyCode(),
                                  [this](std::uint16_t keyCode, Platform::EventFlags flags) {
                                      return translator_.character(keyCode, flags);
                                  });
    if (input && onEvent) onEvent(*input);
}

} // namespace Bridge
