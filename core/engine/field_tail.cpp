/*
 * Replays our keys and the user's, in the order the calls arrive, onto one list of characters, and
 * compares that list with the wanted text.
 */
#include "core/engine/field_tail.h"

#include "core/text/grapheme.h"

namespace Core {

FieldTail::FieldTail(std::size_t triggerLength) : items_(triggerLength) {}

void FieldTail::userCharacter(const std::string& character) {
    items_.emplace_back(character);
    typed_.push_back(character);
}

void FieldTail::ours(const OurKey& key) {
    switch (key.kind) {
    case OurKey::Kind::backspace:
        // An erase past the trigger's start is dropped, since popping an empty vector is
        // undefined.
        if (!items_.empty()) items_.pop_back();
        break;
    case OurKey::Kind::character:
        items_.emplace_back(key.text);
        break;
    case OurKey::Kind::paste:
        for (std::string_view c : splitGraphemes(key.text))
            items_.emplace_back(std::string(c));
        break;
    }
}

FieldTail::Fix FieldTail::fixTo(const std::vector<std::string>& wanted) const {
    std::size_t same = 0;
    // Only the common prefix stays: with a, b, c held and a, x wanted, same is 1, giving two
    // Backspaces, then x.
    while (same < items_.size() && same < wanted.size() && items_[same] == wanted[same])
        ++same;
    Fix fix;
    fix.backspaces = items_.size() - same;
    fix.characters.assign(wanted.begin() + static_cast<std::ptrdiff_t>(same), wanted.end());
    return fix;
}

} // namespace Core
