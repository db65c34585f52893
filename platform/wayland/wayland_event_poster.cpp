#include "platform/wayland/wayland_event_poster.h"

#include "platform/utf16.h"
#include "platform/wayland/wayland_key_listener.h"
#include "platform/wayland/wayland_virtual_keyboard.h"
#include "platform/x11/x11_event_translation.h"
#include "platform/xkb/xkb_key_codes.h"
#include "platform/xkb/xkb_keyboard_layout.h"

#include <vector>
#include <xkbcommon/xkbcommon.h>

namespace Platform {

namespace {

using L = XkbKeyboardLayout;

} // namespace

bool WaylandEventPoster::post(const Event& event) {
    const bool down = event.type() == EventType::keyDown;
    if (!down && event.type() != EventType::keyUp) return false;
    if (!listener_.listening()) return false;
    std::lock_guard lock(mutex_);
    if (!event.unicodeString().empty()) {
        // The whole character goes with the key-down; its key-up has nothing left to do.
        return down ? typeText(event.unicodeString()) : true;
    }
    const std::uint8_t xKey = XkbKeyCodes::xkbKeyCode(event.keyCode());
    if (xKey < 8) return false;
    const std::uint32_t key = xKey - 8u;
    if (down) {
        // Sent whole with its key-up: a key of the user's inside a stroke of ours with Ctrl
        // held would become a shortcut.
        pending_[key] = X11EventTranslation::modifiersOf(event.flags());
        return true;
    }
    auto it = pending_.find(key);
    if (it == pending_.end()) {
        listener_.keyboard().release(key);
        return true;
    }
    listener_.keyboard().stroke(key, it->second);
    pending_.erase(it);
    return true;
}

bool WaylandEventPoster::typeText(const std::u16string& text) {
    auto layout = listener_.layout();
    if (!layout) return false;
    WaylandVirtualKeyboard& keyboard = listener_.keyboard();
    const std::uint8_t locked = keyboard.lockedModifiers() & (L::lockMask | L::mod2Mask);
    std::vector<std::uint32_t> missing;
    bool typed = true;
    auto typeMissing = [&] {
        if (missing.empty()) return;
        typed = keyboard.typeThroughOwnKeymap(missing) && typed;
        missing.clear();
    };
    for (char32_t c : scalarsOf(text)) {
        const std::uint32_t keysym = xkb_utf32_to_keysym(c);
        if (keysym == XKB_KEY_NoSymbol) {
            typed = false;
            continue;
        }
        auto stroke = layout->find(keysym, locked);
        // A level reached through a modifier no key sets cannot be typed that way.
        if (stroke && (stroke->modifiers & L::mod5Mask) && layout->modifierKey(L::mod5Mask) == 0)
            stroke.reset();
        if (!stroke) {
            missing.push_back(keysym);
            continue;
        }
        typeMissing();
        keyboard.stroke(stroke->keyCode - 8u, stroke->modifiers);
    }
    typeMissing();
    return typed;
}

} // namespace Platform
