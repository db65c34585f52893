/*
 * Reduces a raw event to what the engine tracks: a typed character, a backspace, or a reset when
 * the text before the caret can no longer be known.
 */
#include "bridge/event_classifier.h"

#include "bridge/synthetic_events.h"
#include "platform/key_codes.h"

namespace Bridge::EventClassifier {

using Core::InputEvent;
namespace EventFlag = Platform::EventFlag;
using Platform::EventType;

std::optional<InputEvent> classify(EventType type, Platform::EventFlags flags,
                                   std::uint16_t keyCode, const CharacterLookup& character) {
    const bool shortcut = (flags & (EventFlag::command | EventFlag::control)) != 0;
    switch (type) {
    case EventType::keyDown: {
        if (shortcut) return InputEvent::reset();
        // With option held, the key may delete more than one character, so the engine starts
        // afresh.
        if (keyCode == Platform::KeyCode::backspace)
            return (flags & EventFlag::option) ? InputEvent::reset() : InputEvent::backspace();
        auto c = character ? character(keyCode, flags) : std::nullopt;
        // Keys that give no character, such as arrows, may move the caret.
        return c ? InputEvent::character(*c) : InputEvent::reset();
    }
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
    case EventType::otherMouseDown:
        return InputEvent::reset();
    case EventType::flagsChanged:
        // Shift alone gives nothing, so a capital can be typed within a trigger.
        if (shortcut) return InputEvent::reset();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace Bridge::EventClassifier
