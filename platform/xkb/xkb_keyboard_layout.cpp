/*
 * Translates key codes to text and finds the keys that produce a keysym, for one group of an
 * xkbcommon keymap. Both directions work by loading modifiers into a single scratch state and
 * asking what a key gives under them; a mutex serialises this, and each use sets the whole mask,
 * so nothing carries over from the previous one. The separate modifier map tells which keys act as
 * modifiers, and is consulted when choosing keys to press or codes that are free.
 */
#include "platform/xkb/xkb_keyboard_layout.h"

#include "platform/utf16.h"
#include "platform/xkb/xkb_key_codes.h"

#include <algorithm>
#include <cstdlib>
#include <xkbcommon/xkbcommon.h>

namespace Platform {

namespace {

// With dead keys not composed, a dead key stands for its accent.
char32_t spacingAccent(xkb_keysym_t keysym) {
    // Zero means that the keysym has no spacing accent here, which the caller treats as no text.
    switch (keysym) {
    case XKB_KEY_dead_grave:
        return U'`';
    case XKB_KEY_dead_acute:
        return U'\u00B4';
    case XKB_KEY_dead_circumflex:
        return U'^';
    case XKB_KEY_dead_tilde:
        return U'~';
    case XKB_KEY_dead_macron:
        return U'\u00AF';
    case XKB_KEY_dead_breve:
        return U'\u02D8';
    case XKB_KEY_dead_abovedot:
        return U'\u02D9';
    case XKB_KEY_dead_diaeresis:
        return U'\u00A8';
    case XKB_KEY_dead_abovering:
        return U'\u02DA';
    case XKB_KEY_dead_doubleacute:
        return U'\u02DD';
    case XKB_KEY_dead_caron:
        return U'\u02C7';
    case XKB_KEY_dead_cedilla:
        return U'\u00B8';
    case XKB_KEY_dead_ogonek:
        return U'\u02DB';
    default:
        return 0;
    }
}

} // namespace

// Takes its own reference to the keymap, so the caller may release its one. The scratch state can
// be null if xkbcommon fails to create it; translation and search then return nothing.
XkbKeyboardLayout::XkbKeyboardLayout(xkb_keymap* keymap, std::uint32_t group,
                                     const std::array<std::uint8_t, 256>& modifierMap)
    : keymap_(xkb_keymap_ref(keymap)), group_(group), modifierMap_(modifierMap),
      scratch_(xkb_state_new(keymap)) {
    if (char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1)) {
        // The description joins the keymap text, the group and the modifier map, so a difference
        // in any of them shows in it.
        description_ = text;
        std::free(text);
    }
    description_ += "\ngroup " + std::to_string(group_);
    // The map is appended as raw bytes with an explicit length, because it may contain zeros that
    // would end a C string.
    description_.append(reinterpret_cast<const char*>(modifierMap_.data()), modifierMap_.size());
}

XkbKeyboardLayout::~XkbKeyboardLayout() {
    xkb_state_unref(scratch_);
    xkb_keymap_unref(keymap_);
}

std::optional<std::u16string> XkbKeyboardLayout::translate(std::uint16_t keyCode,
                                                           std::uint32_t modifierState) const {
    const std::uint8_t key = XkbKeyCodes::xkbKeyCode(keyCode);
    if (key == 0) return std::nullopt;
    // Command and Control choose shortcuts, not characters.
    std::uint8_t modifiers = 0;
    // The masks combine: shift with option becomes shiftMask | mod5Mask, the third-level modifier
    // on its usual X binding, together with shift.
    if (modifierState & ModifierState::shift) modifiers |= shiftMask;
    if (modifierState & ModifierState::alphaLock) modifiers |= lockMask;
    if (modifierState & ModifierState::option) modifiers |= mod5Mask;
    if (modifierState & ModifierState::numLock) modifiers |= mod2Mask;
    return translateKey(key, modifiers);
}

std::optional<std::u16string> XkbKeyboardLayout::translateKey(std::uint8_t keyCode,
                                                              std::uint8_t modifiers) const {
    if (!scratch_) return std::nullopt;
    std::lock_guard lock(mutex_);
    // All modifiers go in as held down and the group as the locked layout, which selects the
    // layout without any group key.
    xkb_state_update_mask(scratch_, modifiers, 0, 0, 0, 0, group_);
    char32_t c = xkb_state_key_get_utf32(scratch_, keyCode);
    // A dead key has no character of its own, so its keysym is looked up as an accent before
    // giving up.
    if (c == 0) c = spacingAccent(xkb_state_key_get_one_sym(scratch_, keyCode));
    if (c == 0) return std::nullopt;
    std::u16string text;
    appendUtf16(text, c);
    return text;
}

// Returns the key and the modifiers to hold with it. Locked modifiers shape the search but are not
// part of the result: with Caps Lock on, an ordinary layout gives "A" from the plain key, so held
// is 0.
std::optional<XkbKeyboardLayout::KeyStroke>
XkbKeyboardLayout::find(std::uint32_t keysym, std::uint8_t lockedModifiers) const {
    if (!scratch_ || keysym == XKB_KEY_NoSymbol) return std::nullopt;
    std::lock_guard lock(mutex_);
    const xkb_keycode_t low = xkb_keymap_min_keycode(keymap_);
    // Capped at 255 because the modifier map has 256 entries and the result stores the code in one
    // byte.
    const xkb_keycode_t high = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap_), 255);
    // Fewest modifiers first, so that plain keys win over shifted ones.
    for (std::uint8_t held :
         {std::uint8_t{0}, shiftMask, mod5Mask, static_cast<std::uint8_t>(shiftMask | mod5Mask)}) {
        xkb_state_update_mask(scratch_, held, 0, lockedModifiers, 0, 0, group_);
        for (xkb_keycode_t key = low; key <= high; ++key) {
            // Pressing a modifier key would change the state for whatever follows, so such keys
            // are passed over.
            if (modifierMap_[key] != 0) continue;
            if (xkb_state_key_get_one_sym(scratch_, key) == keysym)
                return KeyStroke{static_cast<std::uint8_t>(key), held};
        }
    }
    return std::nullopt;
}

// The first key bound to exactly this mask, or 0 for none; a key bound to several modifiers at
// once does not match. X key codes start at 8.
std::uint8_t XkbKeyboardLayout::modifierKey(std::uint8_t mask) const {
    for (std::size_t key = 8; key < modifierMap_.size(); ++key)
        if (modifierMap_[key] == mask) return static_cast<std::uint8_t>(key);
    return 0;
}

// Lists codes, highest first, that have no layout in the keymap and no modifier binding.
std::vector<std::uint8_t> XkbKeyboardLayout::emptyKeyCodes() const {
    std::vector<std::uint8_t> out;
    // The lower bound of at least 8 also lets the unsigned countdown end before it could wrap
    // below zero.
    const xkb_keycode_t low = std::max<xkb_keycode_t>(xkb_keymap_min_keycode(keymap_), 8);
    const xkb_keycode_t high = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap_), 255);
    for (xkb_keycode_t key = high; key >= low; --key)
        if (xkb_keymap_num_layouts_for_key(keymap_, key) == 0 && modifierMap_[key] == 0)
            out.push_back(static_cast<std::uint8_t>(key));
    return out;
}

} // namespace Platform
