/*
 * Turns key codes into text through the current keyboard layout. The layout and the input method
 * state are cached together by refresh(), at construction and on each change of selection. Both
 * the typed character and the search for the paste key go through translate(), so they follow the
 * same cached layout.
 */
#include "bridge/key_translator.h"

#include "core/text/case_mapping.h"
#include "core/text/grapheme.h"
#include "core/text/utf8.h"
#include "platform/key_codes.h"
#include "platform/utf16.h"

namespace Bridge {

KeyTranslator::KeyTranslator(Platform::InputSources& sources) : sources_(sources) {
    refresh();
    // The subscription dies with the translator, so the handler never outlives `this`.
    observer_ = sources_.observeSelectionChanges([this] {
        // Refreshed before the news goes out, so the listener already sees the new layout.
        refresh();
        if (onInputSourceChanged) onInputSourceChanged();
    });
}

void KeyTranslator::refresh() {
    layout_ = sources_.currentKeyboardLayout();
    auto type = sources_.currentInputSourceType();
    // An input source of unknown type counts as no input method.
    imeActive_ = type.has_value() && *type != Platform::InputSourceType::keyboardLayout;
}

void KeyTranslator::refreshInputSource() {
    sources_.refreshSelection();
    refresh();
}

std::optional<std::string> KeyTranslator::translate(std::uint16_t keyCode,
                                                    std::uint32_t state) const {
    if (!layout_) return std::nullopt;
    auto units = layout_->translate(keyCode, state);
    if (!units || units->empty() || units->size() > Platform::KeyboardLayout::maxUnits)
        return std::nullopt;
    return Platform::toUtf8(*units);
}

std::optional<std::string> KeyTranslator::character(std::uint16_t keyCode,
                                                    Platform::EventFlags flags) const {
    // Only these four modifiers are carried over; command and control are ignored, so callers must
    // sort out shortcuts first.
    std::uint32_t state = 0;
    if (flags & Platform::EventFlag::shift) state |= Platform::ModifierState::shift;
    if (flags & Platform::EventFlag::alphaShift) state |= Platform::ModifierState::alphaLock;
    if (flags & Platform::EventFlag::option) state |= Platform::ModifierState::option;
    if (flags & Platform::EventFlag::numLock) state |= Platform::ModifierState::numLock;
    auto text = translate(keyCode, state);
    // One grapheme may hold several scalars, such as a letter with a combining accent, so the
    // printable test below looks at each of them.
    if (!text || Core::graphemeCount(*text) != 1) return std::nullopt;
    bool printable = true;
    Core::forEachScalar(*text, [&](char32_t c) {
        if (c < 0x20 || c == 0x7F || (c >= 0xF700 && c <= 0xF8FF)) printable = false;
    });
    if (!printable) return std::nullopt;
    return text;
}

std::uint16_t KeyTranslator::pasteKeyCode() const {
    // Finds the lowest key that gives v with command held, since layouts place it differently.
    // Without a layout each lookup is empty and the default key is returned.
    for (std::uint16_t keyCode = 0; keyCode < 128; ++keyCode) {
        auto text = translate(keyCode, Platform::ModifierState::command);
        if (text && Core::lowercased(*text) == "v") return keyCode;
    }
    return Platform::KeyCode::v;
}

} // namespace Bridge
