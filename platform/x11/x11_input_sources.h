#pragma once

#include "platform/input_sources.h"

namespace Platform {

class FcitxInputMethod;
class IBusInputMethod;
class X11Keyboard;

// The keyboard layout from XKB, and whether an input method rather than a layout is
// selected from the input method frameworks that run (IBus, Fcitx5).
class X11InputSources final : public InputSources {
public:
    // Main thread. Without a framework only layouts are ever selected.
    X11InputSources(X11Keyboard& keyboard, IBusInputMethod* ibus, FcitxInputMethod* fcitx)
        : keyboard_(keyboard), ibus_(ibus), fcitx_(fcitx) {}

    std::shared_ptr<const KeyboardLayout> currentKeyboardLayout() override;
    std::optional<InputSourceType> currentInputSourceType() override;
    Subscription observeSelectionChanges(std::function<void()> handler) override;
    // Asks Fcitx5 again when it runs; XKB and IBus announce their switches.
    void refreshSelection() override;

private:
    X11Keyboard& keyboard_;
    IBusInputMethod* ibus_;
    FcitxInputMethod* fcitx_;
};

} // namespace Platform
