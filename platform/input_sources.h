#pragma once

#include "platform/keyboard_layout.h"
#include "platform/subscription.h"

#include <functional>
#include <memory>
#include <optional>

namespace Platform {

// On Linux: an XKB layout (or IBus `xkb:` engine) is a keyboard layout; any other IBus or
// Fcitx engine is an input method.
enum class InputSourceType { keyboardLayout, inputMethod, inputMode };

// The selected keyboard input source and the keyboard layout in use under it.
class InputSources {
public:
    virtual ~InputSources() = default;
    // Null when the current source has no layout table.
    virtual std::shared_ptr<const KeyboardLayout> currentKeyboardLayout() = 0;
    // Absent when the selected source or its type cannot be read.
    virtual std::optional<InputSourceType> currentInputSourceType() = 0;
    // `handler` runs on the main loop after each change of the selected source.
    virtual Subscription observeSelectionChanges(std::function<void()> handler) = 0;
    // Asks again where a selection is made without any announcement (Fcitx5), at most a
    // short bounded wait; the observers hear of it only when it changed. Nothing to ask
    // where every change is announced. Main loop thread.
    virtual void refreshSelection() {}
};

} // namespace Platform
