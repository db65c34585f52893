/*
 * Builds keyboard layouts as lookup tables in which every entry belongs to one exact pair of key
 * code and modifier state. Each factory (us, dvorak, russian) starts from an empty table, adds the
 * keys all three share through fillCommon, then lays its character rows over the same physical key
 * lists. Rows pass through setKey, which expands one key into its modifier states, while special
 * keys and Option characters are written with set. translate only reads the finished table, so a
 * combination that was never written has no output.
 */
#include "platform/sim/sim_keyboard_layout.h"

#include "platform/key_codes.h"

#include <array>
#include <string_view>

namespace Platform {

namespace {

// Physical keys row by row, in the order the character strings below list them.
constexpr std::array<std::uint16_t, 13> numberRow{50, 18, 19, 20, 21, 23, 22,
                                                  26, 28, 25, 29, 27, 24};
// The key codes are not sequential along a row, so position is what ties a key to its character:
// index 2 is key 14, which gets "e" from the US string and "." from the Dvorak one.
constexpr std::array<std::uint16_t, 12> topRow{12, 13, 14, 15, 17, 16, 32, 34, 31, 35, 33, 30};
constexpr std::array<std::uint16_t, 11> homeRow{0, 1, 2, 3, 5, 4, 38, 40, 37, 41, 39};
constexpr std::array<std::uint16_t, 10> bottomRow{6, 7, 8, 9, 11, 45, 46, 43, 47, 44};

// Both strings are indexed by the same position, so `shifted` must be at least as long as `plain`.
struct Row {
    std::u16string_view plain;
    std::u16string_view shifted;
};

// Decides whether Caps Lock acts on a key. The last range is the Unicode Cyrillic block, which
// includes "ё" (U+0451) although it lies outside the run from "а" to "я".
bool isLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0x0400 && c <= 0x04FF);
}

template <std::size_t N>
void fillRow(SimKeyboardLayout& layout, const std::array<std::uint16_t, N>& keys, Row row) {
    // Only the length of `plain` and the number of keys bound the loop; a shorter string leaves
    // the remaining keys unset.
    for (std::size_t i = 0; i < N && i < row.plain.size(); ++i)
        layout.setKey(keys[i], row.plain[i], row.shifted[i], isLetter(row.plain[i]));
}

void fillSpecialKeys(SimKeyboardLayout& layout) {
    using namespace ModifierState;
    const std::pair<std::uint16_t, std::u16string> specials[] = {
        {KeyCode::returnKey, u"\r"},    {KeyCode::tab, u"\t"},
        {KeyCode::space, u" "},         {KeyCode::backspace, u"\b"},
        {KeyCode::escape, u"\x1b"},     {KeyCode::leftArrow, u"\x1c"},
        {KeyCode::rightArrow, u"\x1d"}, {KeyCode::downArrow, u"\x1f"},
        {KeyCode::upArrow, u"\x1e"},    {KeyCode::f1, u"\xF704"},
    };
    // The output is the same in these six states. Others, such as Command with Shift, get no entry
    // here, so translate returns nothing for them.
    for (const auto& [key, output] : specials)
        for (std::uint32_t state : {0u, command, shift, alphaLock, option, shift | alphaLock})
            layout.set(key, state, output);
}

void fillCommon(SimKeyboardLayout& layout, Row numbers) {
    fillRow(layout, numberRow, numbers);
    layout.setKey(42, u'\\', u'|', false);
    fillSpecialKeys(layout);
}

} // namespace

std::optional<std::u16string> SimKeyboardLayout::translate(std::uint16_t keyCode,
                                                           std::uint32_t modifierState) const {
    // The state must match exactly: there is no fallback to the unmodified key. An empty output or
    // one longer than maxUnits counts as no output.
    auto it = table_.find({keyCode, modifierState});
    if (it == table_.end() || it->second.empty() || it->second.size() > maxUnits)
        return std::nullopt;
    return it->second;
}

void SimKeyboardLayout::set(std::uint16_t keyCode, std::uint32_t modifierState,
                            std::u16string output) {
    table_[{keyCode, modifierState}] = std::move(output);
}

void SimKeyboardLayout::setKey(std::uint16_t keyCode, char16_t plain, char16_t shifted, bool letter,
                               char16_t option) {
    using namespace ModifierState;
    set(keyCode, 0, std::u16string(1, plain));
    set(keyCode, command, std::u16string(1, plain));
    set(keyCode, shift, std::u16string(1, shifted));
    set(keyCode, command | shift, std::u16string(1, shifted));
    set(keyCode, alphaLock, std::u16string(1, letter ? shifted : plain));
    set(keyCode, shift | alphaLock, std::u16string(1, shifted));
    // The qualified name is needed because the parameter `option` hides the modifier constant.
    // Zero writes nothing, so an Option entry set earlier stays.
    if (option != 0) set(keyCode, ModifierState::option, std::u16string(1, option));
}

std::shared_ptr<SimKeyboardLayout> SimKeyboardLayout::us() {
    auto layout = std::make_shared<SimKeyboardLayout>();
    fillCommon(*layout, {u"`1234567890-=", u"~!@#$%^&*()_+"});
    fillRow(*layout, topRow, {u"qwertyuiop[]", u"QWERTYUIOP{}"});
    fillRow(*layout, homeRow, {u"asdfghjkl;'", u"ASDFGHJKL:\""});
    fillRow(*layout, bottomRow, {u"zxcvbnm,./", u"ZXCVBNM<>?"});
    const std::pair<std::uint16_t, char16_t> optionKeys[] = {
        {0, u'\u00E5'}, {14, u'\u00B4'}, {31, u'\u00F8'}, {1, u'\u00DF'},
        {8, u'\u00E7'}, {32, u'\u00A8'}, {45, u'\u02DC'},
    };
    // fillRow passes no Option character, so these are added directly, and for Option alone:
    // Option+Shift on the same keys still has no entry.
    for (const auto& [key, c] : optionKeys)
        layout->set(key, ModifierState::option, std::u16string(1, c));
    return layout;
}

std::shared_ptr<SimKeyboardLayout> SimKeyboardLayout::dvorak() {
    auto layout = std::make_shared<SimKeyboardLayout>();
    fillCommon(*layout, {u"`1234567890[]", u"~!@#$%^&*(){}"});
    fillRow(*layout, topRow, {u"',.pyfgcrl/=", u"\"<>PYFGCRL?+"});
    fillRow(*layout, homeRow, {u"aoeuidhtns-", u"AOEUIDHTNS_"});
    fillRow(*layout, bottomRow, {u";qjkxbmwvz", u":QJKXBMWVZ"});
    return layout;
}

std::shared_ptr<SimKeyboardLayout> SimKeyboardLayout::russian() {
    auto layout = std::make_shared<SimKeyboardLayout>();
    fillCommon(*layout, {u"ё1234567890-=", u"Ё!\"№;%:?*()_+"});
    fillRow(*layout, topRow, {u"йцукенгшщзхъ", u"ЙЦУКЕНГШЩЗХЪ"});
    fillRow(*layout, homeRow, {u"фывапролджэ", u"ФЫВАПРОЛДЖЭ"});
    fillRow(*layout, bottomRow, {u"ячсмитьбю.", u"ЯЧСМИТЬБЮ,"});
    return layout;
}

} // namespace Platform
