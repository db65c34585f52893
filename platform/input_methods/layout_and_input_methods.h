#pragma once

#include "platform/input_sources.h"

namespace Platform {

class FcitxInputMethod;
class IBusInputMethod;

// The keyboard layout the display server tells, and whether an input method rather than a
// layout is selected from the input method frameworks that run (IBus, Fcitx5).
class LayoutAndInputMethods final : public InputSources {
public:
    // Main thread. `layouts` is the display server's keyboard (X11: XKB), which knows only
    // layouts. Without a framework only layouts are ever selected.
    LayoutAndInputMethods(InputSources& layouts, IBusInputMethod* ibus, FcitxInputMethod* fcitx)
        : layouts_(layouts), ibus_(ibus), fcitx_(fcitx) {}

    std::shared_ptr<const KeyboardLayout> currentKeyboardLayout() override;
    std::optional<InputSourceType> currentInputSourceType() override;
    Subscription observeSelectionChanges(std::function<void()> handler) override;
    // Asks Fcitx5 again when it runs; the display server and IBus announce their switches.
    void refreshSelection() override;

private:
    InputSources& layouts_;
    IBusInputMethod* ibus_;
    FcitxInputMethod* fcitx_;
};

} // namespace Platform
