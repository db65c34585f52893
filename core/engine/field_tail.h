#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Core {

// The text after the trigger's start as the application holds it, rebuilt from the order in
// which our keys and the user's keys reached it. The caret stays at its end: only characters
// and Backspaces are followed.
class FieldTail {
public:
    // What we posted, one entry per key press or paste the application takes in order.
    struct OurKey {
        enum class Kind { backspace, character, paste };
        Kind kind;
        std::string text; // a character or the pasted text
    };
    // A fix: Backspaces first, then the text to type.
    struct Fix {
        std::size_t backspaces = 0;
        std::vector<std::string> characters;
        bool empty() const { return backspaces == 0 && characters.empty(); }
    };

    // The trigger's characters are there already; they never equal a character we want.
    explicit FieldTail(std::size_t triggerLength);

    void userCharacter(const std::string& character);
    void ours(const OurKey& key);

    // The user's characters since the trigger, in the order typed, eaten or not.
    const std::vector<std::string>& typed() const { return typed_; }
    std::size_t size() const { return items_.size(); }

    // The least erasing and typing that turns the tail into `wanted` (one character each).
    Fix fixTo(const std::vector<std::string>& wanted) const;

private:
    std::vector<std::optional<std::string>> items_; // nullopt: a trigger character
    std::vector<std::string> typed_;
};

} // namespace Core
