#pragma once
// A desktop input event in the seam's vocabulary: the classic virtual key codes, modifier flag
// bits, event type numbers and integer field numbers. Backends translate their own world into
// these values and back.

#include <cstdint>
#include <string>

namespace Platform {

enum class EventType : std::uint32_t {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
    scrollWheel = 22,
    otherMouseDown = 25,
    otherMouseUp = 26,
    // X11 (and the simulation) only: an application took the data of what this process put
    // on the pasteboard, in order among the input events. Where pasting is asynchronous, this
    // is where the pasted text lands among the keys the user typed meanwhile.
    pasteboardDataSent = 40,
    // X11 (and the simulation) only: one of this process's key presses that the system took
    // without delivering it (the key was down already), in order among the input events.
    ownKeyDropped = 41,
    // The backend lost its hold on the input stream and the tap must be made anew. X11: the
    // RECORD connection was lost. Wayland (to come): the input method's keyboard grab ended.
    tapDisabledByTimeout = 0xFFFFFFFE,
    tapDisabledByUserInput = 0xFFFFFFFF,
};

using EventFlags = std::uint64_t;

namespace EventFlag {
inline constexpr EventFlags none = 0;
inline constexpr EventFlags alphaShift = 0x10000; // Caps Lock
inline constexpr EventFlags shift = 0x20000;
inline constexpr EventFlags control = 0x40000;  // on Linux: Alt or Super (other shortcuts)
inline constexpr EventFlags option = 0x80000;   // on Linux: AltGr (level 3)
inline constexpr EventFlags command = 0x100000; // on Linux: Ctrl (the primary shortcut key)
// Num Lock is on (X11 only): keypad keys type digits.
inline constexpr EventFlags numLock = 0x1000000;
} // namespace EventFlag

// Integer fields an event carries. Only these two are stored; others read as 0.
enum class EventField : std::uint32_t {
    keyboardEventKeycode = 9,
    eventSourceUserData = 42,
};

using EventMask = std::uint64_t;

constexpr EventMask eventMaskBit(EventType type) {
    auto n = static_cast<std::uint32_t>(type);
    return n < 64 ? (EventMask{1} << n) : 0;
}

class Event {
public:
    explicit Event(EventType type = EventType::keyDown, EventFlags flags = EventFlag::none)
        : type_(type), flags_(flags) {}

    static Event keyboard(std::uint16_t keyCode, bool keyDown, EventFlags flags = 0);

    EventType type() const { return type_; }
    EventFlags flags() const { return flags_; }
    void setFlags(EventFlags flags) { flags_ = flags; }

    std::int64_t integerField(EventField field) const;
    void setIntegerField(EventField field, std::int64_t value);

    // The key code field as a virtual key code (out-of-range values read as 0xFFFF).
    std::uint16_t keyCode() const;

    // UTF-16 text a keyboard event types instead of its key's own character.
    const std::u16string& unicodeString() const { return unicodeString_; }
    void setUnicodeString(std::u16string text) { unicodeString_ = std::move(text); }

    bool operator==(const Event&) const = default;

private:
    EventType type_;
    EventFlags flags_;
    std::int64_t keyCode_ = 0;
    std::int64_t sourceUserData_ = 0;
    std::u16string unicodeString_;
};

} // namespace Platform
