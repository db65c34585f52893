#pragma once

#include "platform/input_sources.h"

#include <cstdint>
#include <functional>
#include <map>

namespace Platform {

class WaylandKeyListener;

// The seat's keymap as the listener's grab hands it over: a Wayland compositor knows
// layouts only (input methods are IBus's or Fcitx5's business). Main thread.
class WaylandKeymapSource final : public InputSources {
public:
    explicit WaylandKeymapSource(WaylandKeyListener& listener);
    ~WaylandKeymapSource() override;
    WaylandKeymapSource(const WaylandKeymapSource&) = delete;
    WaylandKeymapSource& operator=(const WaylandKeymapSource&) = delete;

    std::shared_ptr<const KeyboardLayout> currentKeyboardLayout() override;
    std::optional<InputSourceType> currentInputSourceType() override;
    Subscription observeSelectionChanges(std::function<void()> handler) override;

private:
    WaylandKeyListener& listener_;
    std::map<std::uint64_t, std::function<void()>> handlers_;
    std::uint64_t nextHandler_ = 1;
};

} // namespace Platform
