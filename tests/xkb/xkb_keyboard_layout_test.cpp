// Key translation and key finding, from keymaps compiled by name: no display server.
#include "platform/key_codes.h"
#include "platform/xkb/xkb_keyboard_layout.h"
#include "tests/xkb/xkb_test_keymaps.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

namespace {

namespace ModifierState = Platform::ModifierState;
using L = Platform::XkbKeyboardLayout;
using XkbTest::layout;

// Runs the layout class in both directions on keymaps compiled in memory. The first test goes from
// a virtual key code and modifier state to text; the second goes from a keysym and the locked
// modifiers to an xkb key code and the modifiers to press. The two use different numberings: the
// US key for 2 and @ is 19 in the first table and 11 in the second.
TEST(XkbKeyboardLayout, TranslatesLikeTheLayoutWithoutComposingDeadKeys) {
    struct Case {
        const char* name;
        const char* variant;
        std::uint16_t keyCode;
        std::uint32_t state;
        std::optional<std::u16string> expected;
    };
    // A nullopt row means the key types no text, which differs from an empty string. The Dvorak
    // rows show that Command follows the layout rather than the key's position: key 47 gives v
    // there. In the last keypad row Shift cancels Num Lock, so the digit disappears again.
    const Case cases[] = {
        {"us", "", Platform::KeyCode::a, 0, u"a"},
        {"us", "", Platform::KeyCode::a, ModifierState::shift, u"A"},
        {"us", "", Platform::KeyCode::a, ModifierState::alphaLock, u"A"},
        {"us", "", 19, ModifierState::shift, u"@"},
        {"us", "", Platform::KeyCode::a, ModifierState::command, u"a"}, // never ^A
        {"us", "", Platform::KeyCode::leftArrow, 0, std::nullopt},
        {"us", "", Platform::KeyCode::f1, 0, std::nullopt},
        {"us", "", 0x200 + 200, 0, std::nullopt},
        {"us", "intl", 39, 0, u"\u00B4"}, // dead acute: the accent itself
        {"us", "intl", 50, 0, u"`"},      // dead grave
        {"de", "", 12, ModifierState::option, u"@"},
        {"de", "", 39, 0, u"\u00E4"},
        {"de", "", 39, ModifierState::alphaLock, u"\u00C4"},
        {"us", "dvorak", Platform::KeyCode::v, 0, u"k"},
        {"us", "dvorak", 47, ModifierState::command, u"v"},
        // Keypad 1 (key code 87): a digit with Num Lock on, a caret key (End) without.
        {"us", "", 83, ModifierState::numLock, u"1"},
        {"us", "", 83, 0, std::nullopt},
        {"us", "", 83, ModifierState::numLock | ModifierState::shift, std::nullopt},
    };
    for (const auto& c : cases) {
        auto l = layout(c.name, c.variant);
        // ASSERT leaves the test on a null layout, before the next line dereferences it.
        ASSERT_NE(l, nullptr) << c.name << " " << c.variant;
        EXPECT_EQ(l->translate(c.keyCode, c.state), c.expected)
            << c.name << " " << c.variant << " key " << c.keyCode << " state " << c.state;
    }
}

TEST(XkbKeyboardLayout, FindsTheKeyAndModifiersThatTypeAKeysym) {
    auto us = layout("us");
    ASSERT_NE(us, nullptr);
    struct Case {
        std::uint32_t keysym;
        std::uint8_t locked;
        // The expected modifiers are those to press on top of the locked ones. With Caps Lock on,
        // a small a therefore needs Shift, which cancels the lock.
        std::optional<L::KeyStroke> expected;
    };
    const Case cases[] = {
        {XKB_KEY_a, 0, L::KeyStroke{38, 0}},
        {XKB_KEY_A, 0, L::KeyStroke{38, L::shiftMask}},
        {XKB_KEY_A, L::lockMask, L::KeyStroke{38, 0}}, // Caps Lock already gives capitals
        {XKB_KEY_a, L::lockMask, L::KeyStroke{38, L::shiftMask}},
        {XKB_KEY_at, 0, L::KeyStroke{11, L::shiftMask}},
        {XKB_KEY_eacute, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        auto found = us->find(c.keysym, c.locked);
        // Once both sides agree on having a value, a found key guarantees that c.expected can be
        // dereferenced below.
        ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.keysym;
        if (!found) continue;
        EXPECT_EQ(found->keyCode, c.expected->keyCode) << c.keysym;
        EXPECT_EQ(found->modifiers, c.expected->modifiers) << c.keysym;
    }
    // Key 92 is the one pcModifierMap() assigns to mod5Mask.
    EXPECT_EQ(us->modifierKey(L::mod5Mask), 92);
    auto empty = us->emptyKeyCodes();
    EXPECT_FALSE(empty.empty());
    // Key 38 types a, so it must not be offered as empty.
    EXPECT_EQ(std::count(empty.begin(), empty.end(), 38), 0);
}

} // namespace
