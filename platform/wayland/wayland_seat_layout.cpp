#include "platform/wayland/wayland_seat_layout.h"

#include "platform/xkb/xkb_keyboard_layout.h"

#include <algorithm>
#include <array>
#include <string>
#include <xkbcommon/xkbcommon.h>

namespace Platform {

namespace {

// xkbcommon gives the eight real modifiers the indices 0 to 7, in X's core order, so the
// low byte of a serialized mask is X's core state.
std::array<std::uint8_t, 256> modifierMapOf(xkb_keymap* keymap) {
    std::array<std::uint8_t, 256> map{};
    const xkb_keycode_t low = std::max<xkb_keycode_t>(xkb_keymap_min_keycode(keymap), 8);
    const xkb_keycode_t high = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap), 255);
    for (xkb_keycode_t key = low; key <= high; ++key) {
        xkb_state* state = xkb_state_new(keymap);
        if (!state) break;
        xkb_state_update_key(state, key, XKB_KEY_DOWN);
        map[key] = static_cast<std::uint8_t>(
            xkb_state_serialize_mods(state, XKB_STATE_MODS_EFFECTIVE) & 0xFF);
        xkb_state_unref(state);
    }
    return map;
}

} // namespace

std::shared_ptr<const XkbKeyboardLayout>
waylandSeatLayout(xkb_context* context, std::string_view keymapText, std::uint32_t group) {
    // The text handed over may end with its terminating NUL.
    while (!keymapText.empty() && keymapText.back() == '\0')
        keymapText.remove_suffix(1);
    xkb_keymap* keymap =
        xkb_keymap_new_from_buffer(context, keymapText.data(), keymapText.size(),
                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return nullptr;
    const std::uint32_t groups = xkb_keymap_num_layouts(keymap);
    auto layout = std::make_shared<const XkbKeyboardLayout>(keymap, groups > 0 ? group % groups : 0,
                                                            modifierMapOf(keymap));
    xkb_keymap_unref(keymap);
    return layout;
}

} // namespace Platform
