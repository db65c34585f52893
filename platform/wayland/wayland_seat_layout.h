#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

struct xkb_context;

namespace Platform {

class XkbKeyboardLayout;

// The seat's keymap as Wayland hands it over (xkbcommon text; key codes are evdev + 8, the
// same numbers as X key codes under the evdev rules) as a layout in `group`. The modifier
// map X would tell is worked out from the keymap itself: which real modifiers each key sets
// when pressed. Null when the text does not compile.
std::shared_ptr<const XkbKeyboardLayout>
waylandSeatLayout(xkb_context* context, std::string_view keymapText, std::uint32_t group);

} // namespace Platform
