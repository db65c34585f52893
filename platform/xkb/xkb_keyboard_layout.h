#pragma once

#include "platform/keyboard_layout.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct xkb_keymap;
struct xkb_state;

namespace Platform {

// One keyboard layout as a Linux display server hands it over: an xkbcommon keymap in one
// group, with the modifier map (the real modifiers each key sets; X tells it as the core
// modifier map). Immutable; usable from any thread.
class XkbKeyboardLayout final : public KeyboardLayout {
public:
    // Real modifier bits (X's core modifiers).
    static constexpr std::uint8_t shiftMask = 1 << 0;
    static constexpr std::uint8_t lockMask = 1 << 1;
    static constexpr std::uint8_t controlMask = 1 << 2;
    static constexpr std::uint8_t mod1Mask = 1 << 3; // Alt
    static constexpr std::uint8_t mod2Mask = 1 << 4; // Num Lock
    static constexpr std::uint8_t mod4Mask = 1 << 6; // Super
    static constexpr std::uint8_t mod5Mask = 1 << 7; // level 3 (AltGr)

    struct KeyStroke {
        std::uint8_t keyCode;
        std::uint8_t modifiers; // real modifier bits to hold besides the locked ones
    };

    // Takes its own reference on `keymap`.
    XkbKeyboardLayout(xkb_keymap* keymap, std::uint32_t group,
                      const std::array<std::uint8_t, 256>& modifierMap);
    ~XkbKeyboardLayout() override;
    XkbKeyboardLayout(const XkbKeyboardLayout&) = delete;
    XkbKeyboardLayout& operator=(const XkbKeyboardLayout&) = delete;

    std::optional<std::u16string> translate(std::uint16_t keyCode,
                                            std::uint32_t modifierState) const override;

    // What a key types under real modifier bits, dead keys as their spacing accents.
    std::optional<std::u16string> translateKey(std::uint8_t keyCode, std::uint8_t modifiers) const;
    // A key press that types `keysym` in this group while `lockedModifiers` are locked.
    std::optional<KeyStroke> find(std::uint32_t keysym, std::uint8_t lockedModifiers) const;
    // The modifier bits a key sets when held (0 for an ordinary key).
    std::uint8_t modifierMask(std::uint8_t keyCode) const { return modifierMap_[keyCode]; }
    // A key that sets `mask` when held; 0 when the keymap has none.
    std::uint8_t modifierKey(std::uint8_t mask) const;
    // Key codes the keymap leaves without symbols, highest first.
    std::vector<std::uint8_t> emptyKeyCodes() const;
    std::uint32_t group() const { return group_; }
    // The keymap's full text and group: equal descriptions mean the same layout.
    const std::string& description() const { return description_; }

private:
    xkb_keymap* keymap_;
    std::uint32_t group_;
    std::array<std::uint8_t, 256> modifierMap_;
    std::string description_;
    mutable std::mutex mutex_;
    xkb_state* scratch_;
};

} // namespace Platform
