#pragma once

#include "core/engine/paste_shortcut.h"
#include "platform/event.h"
#include "platform/key_codes.h"

#include <cstdint>

namespace Bridge {

// The key and modifiers that make the focused application paste.
struct PasteKeys {
    std::uint16_t keyCode = Platform::KeyCode::v;
    Platform::EventFlags flags = Platform::EventFlag::command;

    // Command (Ctrl on Linux) plus the given key: the usual paste.
    constexpr PasteKeys(std::uint16_t key = Platform::KeyCode::v,
                        Platform::EventFlags modifiers = Platform::EventFlag::command)
        : keyCode(key), flags(modifiers) {}

    // `vKeyCode`: the key that types "v" in the current layout.
    static constexpr PasteKeys of(Core::PasteShortcut shortcut, std::uint16_t vKeyCode) {
        using Core::PasteShortcut;
        namespace Flag = Platform::EventFlag;
        switch (shortcut) {
        case PasteShortcut::ctrlShiftV:
            return {vKeyCode, Flag::command | Flag::shift};
        case PasteShortcut::shiftInsert:
            return {Platform::KeyCode::insert, Flag::shift};
        case PasteShortcut::ctrlV:
            break;
        }
        return {vKeyCode, Flag::command};
    }

    bool operator==(const PasteKeys&) const = default;
};

} // namespace Bridge
