/*
 * Looks up text by key code and modifier state in the simulated keyboard layouts and compares it
 * with fixed expectations. One test walks a table over the US, Dvorak and Russian layouts, another
 * searches in the opposite direction, from text back to a key, and the last fills an empty layout
 * by hand to find the longest output it accepts.
 */
#include "platform/sim/sim_keyboard_layout.h"

#include "platform/key_codes.h"

#include <gtest/gtest.h>

using namespace Platform;
using namespace Platform::ModifierState;

namespace {
// Tries key codes 0 to 127 in ascending order, so the lowest code wins when several keys give the
// same text. A key without a translation yields nullopt, which never equals the text, so it is
// passed over.
std::optional<std::uint16_t> keyGiving(const KeyboardLayout& layout, std::u16string_view text,
                                       std::uint32_t state) {
    for (std::uint16_t k = 0; k < 128; ++k)
        if (layout.translate(k, state) == text) return k;
    return std::nullopt;
}
} // namespace

TEST(SimKeyboardLayout, TranslationsTable) {
    struct Case {
        const char* name;
        std::shared_ptr<SimKeyboardLayout> layout;
        std::uint16_t key;
        std::uint32_t state;
        std::optional<std::u16string> expected;
    };
    auto us = SimKeyboardLayout::us();
    auto dvorak = SimKeyboardLayout::dvorak();
    auto russian = SimKeyboardLayout::russian();
    const Case cases[] = {
        {"us a", us, 0, 0, u"a"},
        {"us shift a", us, 0, shift, u"A"},
        {"us caps a", us, 0, alphaLock, u"A"},
        {"us caps 1 stays a digit", us, 18, alphaLock, u"1"},
        {"us shift 1", us, 18, shift, u"!"},
        {"us option e is the bare accent", us, 14, option, u"\u00B4"},
        {"us command v", us, 9, command, u"v"},
        {"us control is not a layout level", us, 0, control, std::nullopt},
        {"us unknown key", us, 200, 0, std::nullopt},
        {"us f1 in the function-key range", us, KeyCode::f1, 0, u"\xF704"},
        {"dvorak: ansi v is k", dvorak, 9, 0, u"k"},
        {"dvorak: ansi period is v", dvorak, 47, 0, u"v"},
        {"russian: ansi v is м", russian, 9, 0, u"м"},
        {"russian caps", russian, 9, alphaLock, u"М"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.layout->translate(c.key, c.state), c.expected) << c.name;
}

TEST(SimKeyboardLayout, WhereVIs) {
    EXPECT_EQ(keyGiving(*SimKeyboardLayout::us(), u"v", command), KeyCode::v);
    // Command does not move v away from key 47, where the table above has it without modifiers.
    EXPECT_EQ(keyGiving(*SimKeyboardLayout::dvorak(), u"v", command), 47);
    // Neither case of a Latin v can be produced here, so a search by letter has to cope with
    // finding no key.
    EXPECT_EQ(keyGiving(*SimKeyboardLayout::russian(), u"v", command), std::nullopt);
    EXPECT_EQ(keyGiving(*SimKeyboardLayout::russian(), u"V", command), std::nullopt);
}

TEST(SimKeyboardLayout, OutputsLongerThanFourUnitsAreRefused) {
    SimKeyboardLayout layout;
    // Four UTF-16 units are kept, while five read back as if the key had never been set.
    layout.set(1, 0, u"abcd");
    layout.set(2, 0, u"abcde");
    EXPECT_EQ(layout.translate(1, 0), u"abcd");
    EXPECT_EQ(layout.translate(2, 0), std::nullopt);
}
