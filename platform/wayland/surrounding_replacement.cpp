#include "platform/wayland/surrounding_replacement.h"

#include <algorithm>

namespace Platform {

namespace {

// A caret inside the text, on a character's first byte.
bool caretFits(const SurroundingText& field) {
    if (field.cursor > field.text.size()) return false;
    return field.cursor == field.text.size() ||
           (static_cast<unsigned char>(field.text[field.cursor]) & 0xC0) != 0x80;
}

std::string_view beforeCaret(const SurroundingText& field) {
    return std::string_view(field.text).substr(0, field.cursor);
}

std::string_view afterCaret(const SurroundingText& field) {
    return std::string_view(field.text).substr(field.cursor);
}

// Two windows of the same text before the caret: the shorter one ends the longer.
bool sameBefore(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    return a.substr(a.size() - n) == b.substr(b.size() - n);
}

// Two windows of the same text after the caret: the shorter one starts the longer.
bool sameAfter(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    return a.substr(0, n) == b.substr(0, n);
}

} // namespace

bool SurroundingReplacement::canGo(const SurroundingText& field) const {
    return caretFits(field) && beforeCaret(field).ends_with(before_);
}

void SurroundingReplacement::wentOut(const SurroundingText& field) {
    sentTo_ = field;
    const std::string_view before = beforeCaret(field);
    expectedBefore_.assign(
        before.substr(0, before.size() - std::min(before.size(), before_.size())));
    expectedBefore_ += text_;
}

bool SurroundingReplacement::shows(const SurroundingText& field) const {
    if (!sentTo_ || !caretFits(field)) return false;
    if (field == *sentTo_ && !changesNothing()) return false;
    const std::string_view before = beforeCaret(field);
    return before.ends_with(text_) && sameBefore(before, expectedBefore_) &&
           sameAfter(afterCaret(field), afterCaret(*sentTo_));
}

} // namespace Platform
