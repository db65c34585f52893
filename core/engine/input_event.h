#pragma once

#include <string>
#include <string_view>

namespace Core {

// One thing the user did at the keyboard, as the engine sees it.
class InputEvent {
public:
    enum class Kind { character, backspace, reset };

    // The character is brought to NFC here, once, so that the engine compares bytes.
    static InputEvent character(std::string_view character);
    static InputEvent backspace() { return InputEvent(Kind::backspace, {}); }
    static InputEvent reset() { return InputEvent(Kind::reset, {}); }

    Kind kind() const { return kind_; }
    // The NFC text of a character event; empty for the other kinds.
    const std::string& text() const { return text_; }

    bool operator==(const InputEvent&) const = default;

private:
    InputEvent(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    Kind kind_;
    std::string text_;
};

} // namespace Core
