#pragma once
// Keymaps compiled by name under the evdev rules, as a display server would hand them over.

#include "platform/xkb/xkb_keyboard_layout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <xkbcommon/xkbcommon.h>

namespace XkbTest {

// The pc105 modifier map of the evdev rules.
inline std::array<std::uint8_t, 256> pcModifierMap() {
    using L = Platform::XkbKeyboardLayout;
    std::array<std::uint8_t, 256> map{};
    map[50] = map[62] = L::shiftMask;
    map[66] = L::lockMask;
    map[37] = map[105] = L::controlMask;
    map[64] = map[108] = L::mod1Mask;
    map[77] = L::mod2Mask;
    map[133] = map[134] = L::mod4Mask;
    map[92] = L::mod5Mask;
    return map;
}

inline std::unique_ptr<Platform::XkbKeyboardLayout> layout(const char* name,
                                                           const char* variant = "") {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_rule_names names{"evdev", "pc105", name, variant, "lv3:ralt_switch"};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    std::unique_ptr<Platform::XkbKeyboardLayout> out;
    if (keymap) out = std::make_unique<Platform::XkbKeyboardLayout>(keymap, 0, pcModifierMap());
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return out;
}

} // namespace XkbTest
