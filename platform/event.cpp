/*
 * Builds keyboard events and maps the numbered integer fields onto the two stored values.
 */
#include "platform/event.h"

namespace Platform {

Event Event::keyboard(std::uint16_t keyCode, bool keyDown, EventFlags flags) {
    Event event(keyDown ? EventType::keyDown : EventType::keyUp, flags);
    event.keyCode_ = keyCode;
    return event;
}

std::int64_t Event::integerField(EventField field) const {
    switch (field) {
    case EventField::keyboardEventKeycode:
        return keyCode_;
    case EventField::eventSourceUserData:
        return sourceUserData_;
    }
    // Reached only by a number cast to EventField that matches no enumerator.
    return 0;
}

void Event::setIntegerField(EventField field, std::int64_t value) {
    switch (field) {
    case EventField::keyboardEventKeycode:
        keyCode_ = value;
        return;
    case EventField::eventSourceUserData:
        sourceUserData_ = value;
        return;
    }
}

// The field is stored in 64 bits and may hold more than a key code: 0x10000 and -1 both read as
// 0xFFFF instead of being cut to 0 or wrapped.
std::uint16_t Event::keyCode() const {
    return keyCode_ >= 0 && keyCode_ <= 0xFFFF ? static_cast<std::uint16_t>(keyCode_) : 0xFFFF;
}

} // namespace Platform
