#pragma once

#include "platform/keyboard_layout.h"

#include <map>
#include <memory>
#include <utility>

namespace Platform {

// A layout given as a table of (key code, modifier state) → output.
class SimKeyboardLayout final : public KeyboardLayout {
public:
    std::optional<std::u16string> translate(std::uint16_t keyCode,
                                            std::uint32_t modifierState) const override;

    void set(std::uint16_t keyCode, std::uint32_t modifierState, std::u16string output);
    // A character key: `plain` without modifiers or with Command, `shifted` with Shift;
    // Caps Lock gives `shifted` for letters only; `option` (if any) with Option.
    void setKey(std::uint16_t keyCode, char16_t plain, char16_t shifted, bool letter,
                char16_t option = 0);

    // ANSI US, with Option characters for a few keys (Option+E is the acute accent).
    static std::shared_ptr<SimKeyboardLayout> us();
    // Dvorak on the same physical keys: "v" sits where US has ".".
    static std::shared_ptr<SimKeyboardLayout> dvorak();
    // Russian ЙЦУКЕН: no key gives a Latin "v", with Command or without.
    static std::shared_ptr<SimKeyboardLayout> russian();

private:
    std::map<std::pair<std::uint16_t, std::uint32_t>, std::u16string> table_;
};

} // namespace Platform
