/*
 * Turns scripted actions into the hardware events a keyboard and mouse would send. Typing searches
 * the current layout backwards, from the wanted character to a key and modifiers, and goes through
 * press(). Switching applications and copying send no events of their own: they call the desktop
 * and the pasteboard directly.
 */
#include "platform/sim/sim_user.h"

#include "core/text/grapheme.h"
#include "platform/key_codes.h"
#include "platform/utf16.h"

#include <stdexcept>

namespace Platform {

void SimUser::type(std::string_view text) {
    // Fetched once, so the whole text is looked up in the layout current at the start. Without a
    // layout the key loop never runs and the first character throws.
    auto layout = desktop_.currentKeyboardLayout();
    for (auto grapheme : Core::splitGraphemes(text)) {
        const auto wanted = toUtf16(grapheme);
        bool typed = false;
        // Tried from top to bottom, so the first match wins: a character that a key gives both
        // plain and with Shift is typed plain.
        const std::pair<std::uint32_t, EventFlags> states[] = {
            {0, EventFlag::none},
            {ModifierState::shift, EventFlag::shift},
            {ModifierState::option, EventFlag::option},
            {ModifierState::shift | ModifierState::option, EventFlag::shift | EventFlag::option},
        };
        for (const auto& [state, flags] : states) {
            for (std::uint16_t key = 0; key < 128 && !typed && layout; ++key) {
                if (layout->translate(key, state) != wanted) continue;
                press(key, flags);
                typed = true;
            }
            if (typed) break;
        }
        // Characters before this one have already been delivered.
        if (!typed)
            throw std::invalid_argument("the current layout cannot type \"" +
                                        std::string(grapheme) + "\"");
    }
}

void SimUser::press(std::uint16_t keyCode, EventFlags modifiers) {
    // With Shift, one press makes four events; with no modifiers just the key down and key up.
    if (modifiers != EventFlag::none)
        desktop_.deliverHardwareEvent(Event(EventType::flagsChanged, modifiers));
    desktop_.deliverHardwareEvent(Event::keyboard(keyCode, true, modifiers));
    desktop_.deliverHardwareEvent(Event::keyboard(keyCode, false, modifiers));
    if (modifiers != EventFlag::none)
        desktop_.deliverHardwareEvent(Event(EventType::flagsChanged, EventFlag::none));
}

void SimUser::pressBackspace(int times) {
    for (int i = 0; i < times; ++i)
        press(KeyCode::backspace);
}

void SimUser::tapModifier(EventFlags modifier) {
    desktop_.deliverHardwareEvent(Event(EventType::flagsChanged, modifier));
    desktop_.deliverHardwareEvent(Event(EventType::flagsChanged, EventFlag::none));
}

void SimUser::click(SimElementId element) {
    // Sent before activation and focus move; the release comes after both.
    desktop_.deliverHardwareEvent(Event(EventType::leftMouseDown));
    desktop_.activate(desktop_.processOf(element));
    desktop_.focus(element);
    desktop_.deliverHardwareEvent(Event(EventType::leftMouseUp));
}

void SimUser::switchTo(std::int32_t pid) {
    desktop_.activate(pid);
}

void SimUser::copy(std::vector<PasteboardItem> items) {
    pasteboard_.copy(std::move(items));
}

void SimUser::copyText(std::string_view text) {
    pasteboard_.copyText(text);
}

} // namespace Platform
