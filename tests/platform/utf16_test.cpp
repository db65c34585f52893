/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, including malformed input.
 */
#include "platform/utf16.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(Utf16, RoundTripsAcrossPlanes) {
    for (std::string text : {"", "a", "é", "中文", "😀", "e\xCC\x81"}) {
        auto units = toUtf16(text);
        EXPECT_EQ(toUtf8(units), text);
    }
    EXPECT_EQ(toUtf16("😀").size(), 2u);
}

TEST(Utf16, UnpairedSurrogatesAreRejected) {
    // A lone high surrogate, a lone low one and a high one followed by x each fail the whole
    // conversion.
    EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xD83D))), std::nullopt);
    EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xDE00))), std::nullopt);
    EXPECT_EQ(toUtf8(u"\xD83Dx"), std::nullopt);
}

TEST(Utf16, IllFormedUtf8BecomesReplacementCharacter) {
    EXPECT_EQ(toUtf16("\xFF"), std::u16string(1, char16_t(0xFFFD)));
}
