#pragma once

#include "platform/input_sources.h"

namespace Platform {

class IBusInputMethod;
class X11Keyboard;

// The keyboard layout from XKB, and whether an input method rather than a layout is
// selected from the input method framework when one runs.
class X11InputSources final : public InputSources {
public:
    // Main thread. Without `ibus` only layouts are ever selected.
    X11InputSources(X11Keyboard& keyboard, IBusInputMethod* ibus)
        : keyboard_(keyboard), ibus_(ibus) {}

    std::shared_ptr<const KeyboardLayout> currentKeyboardLayout() override;
    std::optional<InputSourceType> currentInputSourceType() override;
    Subscription observeSelectionChanges(std::function<void()> handler) override;

private:
    X11Keyboard& keyboard_;
    IBusInputMethod* ibus_;
};

} // namespace Platform
