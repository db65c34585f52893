#pragma once
// X device events in the seam's vocabulary: modifiers by role (Ctrl is the primary shortcut
// modifier, so Command; Alt and Super are other shortcut modifiers, so Control; level 3 is
// Option), key codes by position.

#include "platform/event.h"

#include <cstdint>
#include <optional>

namespace Platform {

class XkbKeyboardLayout;

namespace X11EventTranslation {

EventFlags flagsOf(std::uint16_t coreState);
// The core modifier bits that post `flags` (Caps Lock is a lock and is left alone).
std::uint8_t modifiersOf(EventFlags flags);
// A recorded KeyPress, KeyRelease or ButtonPress (X event type, detail, state before the
// event); `layout` tells which keys are modifiers. Absent for other types.
std::optional<Event> translate(std::uint8_t type, std::uint8_t detail, std::uint16_t state,
                               const XkbKeyboardLayout* layout);

} // namespace X11EventTranslation
} // namespace Platform
