#pragma once

#include "platform/event.h"
#include "platform/input_sources.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Bridge {

// Turns key codes into the characters the current keyboard layout gives, and follows the
// selected input source. Main loop thread only.
class KeyTranslator {
public:
    explicit KeyTranslator(Platform::InputSources& sources);
    KeyTranslator(const KeyTranslator&) = delete;
    KeyTranslator& operator=(const KeyTranslator&) = delete;

    // One printable character, or absent (no layout, nothing produced, more than one
    // character, a control or function-key character).
    std::optional<std::string> character(std::uint16_t keyCode, Platform::EventFlags flags) const;
    // True when the selected source is not a plain keyboard layout.
    bool isIMEActive() const { return imeActive_; }
    // The key that types "v" with Command in the current layout; 9 (the ANSI V) when none does.
    std::uint16_t pasteKeyCode() const;
    // Asks the input sources again where they announce no switch, so that isIMEActive()
    // tells the selection in force now, also before its change notification has come.
    void refreshInputSource();

    // Called after each change of the selected input source, once refreshed.
    std::function<void()> onInputSourceChanged;

private:
    void refresh();
    std::optional<std::string> translate(std::uint16_t keyCode, std::uint32_t state) const;

    Platform::InputSources& sources_;
    std::shared_ptr<const Platform::KeyboardLayout> layout_;
    bool imeActive_ = false;
    Platform::Subscription observer_;
};

} // namespace Bridge
