// Key codes, modifier roles and key translation, from keymaps compiled by name: no server.
#include "platform/key_codes.h"
#include "platform/x11/x11_event_translation.h"
#include "platform/xkb/xkb_key_codes.h"
#include "platform/xkb/xkb_keyboard_layout.h"

#include <gtest/gtest.h>
#include <memory>
#include <xkbcommon/xkbcommon.h>

namespace {

using Platform::Event;
using Platform::EventType;
using Platform::X11KeyboardLayout;
namespace EventFlag = Platform::EventFlag;
namespace ModifierState = Platform::ModifierState;
using L = X11KeyboardLayout;

// The pc105 modifier map of the evdev rules.
std::array<std::uint8_t, 256> pcModifierMap() {
    std::array<std::uint8_t, 256> map{};
    map[50] = map[62] = L::shiftMask;
    map[66] = L::lockMask;
    map[37] = map[105] = L::controlMask;
    map[64] = map[108] = L::mod1Mask;
    map[77] = L::mod2Mask;
    map[133] = map[134] = L::mod4Mask;
    map[92] = L::mod5Mask;
    return map;
}

std::unique_ptr<X11KeyboardLayout> layout(const char* name, const char* variant = "") {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_rule_names names{"evdev", "pc105", name, variant, "lv3:ralt_switch"};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    std::unique_ptr<X11KeyboardLayout> out;
    if (keymap) out = std::make_unique<X11KeyboardLayout>(keymap, 0, pcModifierMap());
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return out;
}

TEST(X11KeyCodes, EveryXKeyHasOneVirtualCodeAndBack) {
    for (int x = 8; x < 256; ++x) {
        const auto v = Platform::X11KeyCodes::virtualKeyCode(static_cast<std::uint8_t>(x));
        EXPECT_EQ(Platform::X11KeyCodes::xKeyCode(v), x) << x;
    }
    struct Case {
        std::uint8_t x;
        std::uint16_t v;
    };
    for (auto c : {Case{38, Platform::KeyCode::a}, Case{55, Platform::KeyCode::v},
                   Case{22, Platform::KeyCode::backspace}, Case{36, Platform::KeyCode::returnKey},
                   Case{9, Platform::KeyCode::escape}, Case{113, Platform::KeyCode::leftArrow},
                   Case{67, Platform::KeyCode::f1}, Case{60, 47}})
        EXPECT_EQ(Platform::X11KeyCodes::virtualKeyCode(c.x), c.v) << int(c.x);
    EXPECT_EQ(Platform::X11KeyCodes::xKeyCode(200), 0); // no key there
}

TEST(X11EventTranslation, DeviceEventsByRole) {
    auto us = layout("us");
    ASSERT_NE(us, nullptr);
    struct Case {
        std::uint8_t type, detail;
        std::uint16_t state;
        EventType expectedType;
        Platform::EventFlags flags;
        std::uint16_t keyCode;
    };
    const std::uint16_t group1 = 0x2000; // group bits never become flags
    const Case cases[] = {
        {2, 38, 0, EventType::keyDown, EventFlag::none, Platform::KeyCode::a},
        {3, 38, 0, EventType::keyUp, EventFlag::none, Platform::KeyCode::a},
        {2, 38, L::shiftMask | group1, EventType::keyDown, EventFlag::shift, 0},
        {2, 38, L::lockMask, EventType::keyDown, EventFlag::alphaShift, 0},
        {2, 54, L::controlMask, EventType::keyDown, EventFlag::command, 8},
        {2, 38, L::mod1Mask, EventType::keyDown, EventFlag::control, 0},
        {2, 38, L::mod4Mask, EventType::keyDown, EventFlag::control, 0},
        {2, 38, L::mod5Mask, EventType::keyDown, EventFlag::option, 0},
        {2, 38, L::mod2Mask, EventType::keyDown, EventFlag::numLock, 0},
        // A modifier key's own change is part of its event.
        {2, 50, 0, EventType::flagsChanged, EventFlag::shift, 56},
        {3, 50, L::shiftMask, EventType::flagsChanged, EventFlag::none, 56},
        {2, 37, L::shiftMask, EventType::flagsChanged, EventFlag::shift | EventFlag::command, 59},
        {2, 64, 0, EventType::flagsChanged, EventFlag::control, 58},
        {2, 92, 0, EventType::flagsChanged, EventFlag::option, 0x200 + 92},
        {2, 66, 0, EventType::flagsChanged, EventFlag::alphaShift, 57},
        {2, 66, L::lockMask, EventType::flagsChanged, EventFlag::none, 57},
    };
    for (const auto& c : cases) {
        auto event = Platform::X11EventTranslation::translate(c.type, c.detail, c.state, us.get());
        ASSERT_TRUE(event) << int(c.detail);
        EXPECT_EQ(event->type(), c.expectedType) << int(c.detail);
        EXPECT_EQ(event->flags(), c.flags) << int(c.detail) << " state " << c.state;
        EXPECT_EQ(event->keyCode(), c.keyCode) << int(c.detail);
    }
    struct Button {
        std::uint8_t button;
        EventType type;
    };
    for (auto b : {Button{1, EventType::leftMouseDown}, Button{2, EventType::otherMouseDown},
                   Button{3, EventType::rightMouseDown}, Button{4, EventType::scrollWheel},
                   Button{8, EventType::otherMouseDown}}) {
        auto event = Platform::X11EventTranslation::translate(4, b.button, 0, us.get());
        ASSERT_TRUE(event);
        EXPECT_EQ(event->type(), b.type) << int(b.button);
    }
    EXPECT_FALSE(Platform::X11EventTranslation::translate(6, 0, 0, us.get())); // motion
    EXPECT_EQ(Platform::X11EventTranslation::modifiersOf(EventFlag::command | EventFlag::shift |
                                                         EventFlag::alphaShift),
              L::controlMask | L::shiftMask);
}

TEST(X11KeyboardLayout, TranslatesLikeTheLayoutWithoutComposingDeadKeys) {
    struct Case {
        const char* name;
        const char* variant;
        std::uint16_t keyCode;
        std::uint32_t state;
        std::optional<std::u16string> expected;
    };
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
        // Keypad 1 (X keycode 87): a digit with Num Lock on, a caret key (End) without.
        {"us", "", 83, ModifierState::numLock, u"1"},
        {"us", "", 83, 0, std::nullopt},
        {"us", "", 83, ModifierState::numLock | ModifierState::shift, std::nullopt},
    };
    for (const auto& c : cases) {
        auto l = layout(c.name, c.variant);
        ASSERT_NE(l, nullptr) << c.name << " " << c.variant;
        EXPECT_EQ(l->translate(c.keyCode, c.state), c.expected)
            << c.name << " " << c.variant << " key " << c.keyCode << " state " << c.state;
    }
}

TEST(X11KeyboardLayout, FindsTheKeyAndModifiersThatTypeAKeysym) {
    auto us = layout("us");
    ASSERT_NE(us, nullptr);
    struct Case {
        std::uint32_t keysym;
        std::uint8_t locked;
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
        ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.keysym;
        if (!found) continue;
        EXPECT_EQ(found->keyCode, c.expected->keyCode) << c.keysym;
        EXPECT_EQ(found->modifiers, c.expected->modifiers) << c.keysym;
    }
    EXPECT_EQ(us->modifierKey(L::mod5Mask), 92);
    auto empty = us->emptyKeyCodes();
    EXPECT_FALSE(empty.empty());
    EXPECT_EQ(std::count(empty.begin(), empty.end(), 38), 0);
}

} // namespace
