// xkbcommon key codes and the seam's virtual key codes: a fixed table, no keymap.
#include "platform/key_codes.h"
#include "platform/xkb/xkb_key_codes.h"

#include <gtest/gtest.h>

namespace {

// Checks the key code table in both directions: a round trip over the whole xkb range shows that
// no two keys share a virtual code, then fixed pairs pin individual values, which a consistent but
// wrong table would otherwise pass.
TEST(XkbKeyCodes, EveryKeyHasOneVirtualCodeAndBack) {
    // An int counter can reach 256 and end the loop; a std::uint8_t would wrap from 255 to 0.
    for (int x = 8; x < 256; ++x) {
        const auto v = Platform::XkbKeyCodes::virtualKeyCode(static_cast<std::uint8_t>(x));
        EXPECT_EQ(Platform::XkbKeyCodes::xkbKeyCode(v), x) << x;
    }
    struct Case {
        std::uint8_t x;
        std::uint16_t v;
    };
    for (auto c : {Case{38, Platform::KeyCode::a}, Case{55, Platform::KeyCode::v},
                   Case{22, Platform::KeyCode::backspace}, Case{36, Platform::KeyCode::returnKey},
                   Case{9, Platform::KeyCode::escape}, Case{113, Platform::KeyCode::leftArrow},
                   Case{67, Platform::KeyCode::f1}, Case{60, 47}})
        EXPECT_EQ(Platform::XkbKeyCodes::virtualKeyCode(c.x), c.v) << int(c.x);
    EXPECT_EQ(Platform::XkbKeyCodes::xkbKeyCode(200), 0); // no key there
}

} // namespace
