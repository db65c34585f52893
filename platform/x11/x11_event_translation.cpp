/*
 * Converts raw X device events and modifier bits into the platform's event types, and flags back
 * into bits. translate() takes the type, detail and state of an event and uses flagsOf() for the
 * modifiers. Nothing is stored between calls, so the outcome rests on the arguments and the layout
 * alone.
 */
#include "platform/x11/x11_event_translation.h"

#include "platform/xkb/xkb_key_codes.h"
#include "platform/xkb/xkb_keyboard_layout.h"

namespace Platform::X11EventTranslation {

namespace {

constexpr std::uint8_t keyPress = 2;
constexpr std::uint8_t keyRelease = 3;
constexpr std::uint8_t buttonPress = 4;

using L = XkbKeyboardLayout;

} // namespace

EventFlags flagsOf(std::uint16_t state) {
    EventFlags flags = EventFlag::none;
    if (state & L::shiftMask) flags |= EventFlag::shift;
    if (state & L::lockMask) flags |= EventFlag::alphaShift;
    if (state & L::controlMask) flags |= EventFlag::command;
    // Mod1 and Mod4 merge here, and modifiersOf() gives back only Mod1, so a round trip does not
    // restore Mod4.
    if (state & (L::mod1Mask | L::mod4Mask)) flags |= EventFlag::control;
    if (state & L::mod5Mask) flags |= EventFlag::option;
    if (state & L::mod2Mask) flags |= EventFlag::numLock;
    return flags;
}

std::uint8_t modifiersOf(EventFlags flags) {
    std::uint8_t modifiers = 0;
    if (flags & EventFlag::shift) modifiers |= L::shiftMask;
    if (flags & EventFlag::command) modifiers |= L::controlMask;
    if (flags & EventFlag::control) modifiers |= L::mod1Mask;
    if (flags & EventFlag::option) modifiers |= L::mod5Mask;
    return modifiers;
}

std::optional<Event> translate(std::uint8_t type, std::uint8_t detail, std::uint16_t state,
                               const XkbKeyboardLayout* layout) {
    if (type == buttonPress) {
        EventType kind = EventType::otherMouseDown;
        if (detail == 1) kind = EventType::leftMouseDown;
        if (detail == 3) kind = EventType::rightMouseDown;
        // Detail is the button number: 2 and those from 8 up stay otherMouseDown.
        if (detail >= 4 && detail <= 7) kind = EventType::scrollWheel; // wheel clicks
        return Event(kind, flagsOf(state));
    }
    if (type != keyPress && type != keyRelease) return std::nullopt;
    const bool down = type == keyPress;
    const std::uint16_t keyCode = XkbKeyCodes::virtualKeyCode(detail);
    const std::uint8_t mask = layout ? layout->modifierMask(detail) : 0;
    // With no layout the mask is 0 too, so even Shift is then reported as a plain key.
    if (mask == 0) return Event::keyboard(keyCode, down, flagsOf(state));
    // The event's state is the one before it: a modifier key's own change comes on top.
    std::uint16_t after = state;
    if (mask & L::lockMask) {
        // Only the press flips the lock: pressed with the bit clear, it reports alphaShift, while
        // a release passes the state on unchanged.
        if (down) after ^= L::lockMask;
    } else {
        after = down ? (state | mask) : (state & ~mask);
    }
    Event event(EventType::flagsChanged, flagsOf(after));
    event.setIntegerField(EventField::keyboardEventKeycode, keyCode);
    return event;
}

} // namespace Platform::X11EventTranslation
