#pragma once

#include "bridge/key_translator.h"
#include "core/engine/input_event.h"
#include "platform/event_taps.h"

#include <functional>
#include <memory>

namespace Bridge {

// Listens to the user's keyboard and mouse and reports what the engine must know. Never
// alters what applications receive. Main loop thread only.
class EventTap {
public:
    // Key down, flags changed, left, right and other mouse down, our pasteboard's data taken,
    // our key presses the system dropped.
    static constexpr Platform::EventMask eventMask =
        0x200140A | Platform::eventMaskBit(Platform::EventType::pasteboardDataSent) |
        Platform::eventMaskBit(Platform::EventType::ownKeyDropped);

    // `translator` must outlive the tap.
    EventTap(Platform::EventTaps& taps, const KeyTranslator& translator)
        : taps_(taps), translator_(translator) {}
    EventTap(const EventTap&) = delete;
    EventTap& operator=(const EventTap&) = delete;

    // True when the tap exists afterwards; a second call keeps the first tap.
    bool start();
    void stop();
    bool isRunning() const { return tap_ != nullptr; }

    std::function<void(const Core::InputEvent&)> onEvent;
    // Each key press of ours as it comes back, in the order the system took it among the
    // user's: what the user typed before it reached the application before it.
    std::function<void()> onOwnKeyDown;
    // An application took the data we put on the pasteboard, in the same order: where a
    // paste lands among the user's keys when the application pastes asynchronously.
    std::function<void()> onOwnPasteTaken;
    // A key press of ours that the system dropped (its key was down already), in the same
    // order: it counts as come back, having typed nothing.
    std::function<void()> onOwnKeyDropped;

private:
    void handle(const Platform::Event& event);

    Platform::EventTaps& taps_;
    const KeyTranslator& translator_;
    std::unique_ptr<Platform::EventTapHandle> tap_;
};

} // namespace Bridge
