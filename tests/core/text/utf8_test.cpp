/*
 * Checks the UTF-8 decoder, which repairs ill-formed input instead of rejecting it, and the
 * Unicode category tests that work on the decoded code points.
 */
#include "core/text/unicode_category.h"
#include "core/text/utf8.h"

#include <gtest/gtest.h>

namespace Core {
namespace {

TEST(Utf8, IllFormedInputDecodesAsReplacementCharacters) {
    struct Case {
        std::string bytes;
        bool valid;
        std::string repaired;
    };
    // A sequence cut short yields one U+FFFD, but bytes that can never begin a valid sequence
    // yield one each: two for the overlong form, three for the surrogate. "\xFF" and "b" are
    // separate literals because "b" is a hex digit and would join the escape.
    const Case cases[] = {
        {"abc", true, "abc"},
        {"\xE4\xB8\xAD", true, "\xE4\xB8\xAD"},
        {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         false,
         "a\xEF\xBF\xBD"
         "b"},
        {"\xE4\xB8", false, "\xEF\xBF\xBD"},                             // truncated at the end
        {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong
        {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
        {std::string("a\0b", 3), true, std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
        EXPECT_EQ(toValidUtf8(c.bytes), c.repaired) << c.bytes;
    }
}

TEST(Utf8, ScalarsAndCategories) {
    std::u32string scalars;
    forEachScalar("a\xC3\xA9\xF0\x9F\x98\x80", [&](char32_t c) { scalars.push_back(c); });
    EXPECT_EQ(scalars, (std::u32string{U'a', 0xE9, 0x1F600}));
    EXPECT_EQ(scalarCount("e\xCC\x81"), 2u);

    EXPECT_TRUE(isControl(0x1B));
    EXPECT_TRUE(isControl(0x85));
    EXPECT_FALSE(isControl(0x200B));
    // Space separators include the ideographic and the no-break space; tab and line feed are
    // control characters in Unicode and do not count.
    EXPECT_TRUE(isSpaceSeparator(0x3000));
    EXPECT_TRUE(isSpaceSeparator(0xA0));
    EXPECT_FALSE(isSpaceSeparator(U'\t'));
    EXPECT_FALSE(isSpaceSeparator(U'\n'));
}

} // namespace
} // namespace Core
