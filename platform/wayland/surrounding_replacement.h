#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// The focused field's text around the caret as an input method is told it (text-input-v3:
// UTF-8, the caret as a byte offset; a long text may come as a window around the caret).
struct SurroundingText {
    std::string text;
    std::uint32_t cursor = 0;

    bool operator==(const SurroundingText&) const = default;
};

// One replacement of `before`, which ends at the caret, by `text`, followed through the
// field's surrounding text: when it may go (the field shows all of `before` right before
// its caret) and when the field shows it. Every length is in bytes, as the protocol counts.
class SurroundingReplacement {
public:
    SurroundingReplacement(std::string before, std::string text)
        : before_(std::move(before)), text_(std::move(text)) {}

    // The field shows all of `before` right before its caret, so that deleting
    // `deleteLength()` bytes there deletes it and nothing else.
    bool canGo(const SurroundingText& field) const;
    std::uint32_t deleteLength() const { return static_cast<std::uint32_t>(before_.size()); }
    const std::string& text() const { return text_; }
    // The replacement changes nothing the field shows.
    bool changesNothing() const { return before_ == text_; }
    // The field as the replacement went out (it showed `before`).
    void wentOut(const SurroundingText& field);
    // The field shows the replacement: the text before its caret is what it was with `before`
    // turned into `text`, and what follows the caret is as it was. A state that is still the
    // one the replacement went out to is not it, even when it happens to end with `text`.
    bool shows(const SurroundingText& field) const;

private:
    std::string before_, text_;
    std::optional<SurroundingText> sentTo_;
    std::string expectedBefore_;
};

} // namespace Platform
