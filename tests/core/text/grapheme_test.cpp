/*
 * Checks the splitting of UTF-8 text into the characters a reader sees, where one cluster may span
 * several code points, and checks the count and the boundary offsets that go with it.
 */
#include "core/text/grapheme.h"

#include <gtest/gtest.h>

namespace Core {
namespace {

TEST(Grapheme, SplitsIntoUserPerceivedCharacters) {
    struct Case {
        std::string text;
        std::vector<std::string> clusters;
    };
    const Case cases[] = {
        {"", {}},
        {"abc", {"a", "b", "c"}},
        {"a\r\nb", {"a", "\r\n", "b"}},
        {"e\xCC\x81x", {"e\xCC\x81", "x"}}, // e + combining acute
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"}}, // skin tone
        {"\xF0\x9F\x87\xB9\xF0\x9F\x87\xBC", {"\xF0\x9F\x87\xB9\xF0\x9F\x87\xBC"}}, // flag
        {"\xE4\xB8\xAD\xE6\x96\x87", {"\xE4\xB8\xAD", "\xE6\x96\x87"}},
        {"a\xFF\xC3\xA9", {"a", "\xFF", "\xC3\xA9"}}, // an ill-formed byte is its own cluster
    };
    for (const Case& c : cases) {
        auto parts = splitGraphemes(c.text);
        std::vector<std::string> got(parts.begin(), parts.end());
        EXPECT_EQ(got, c.clusters) << c.text;
        // The count must agree with the split on ill-formed input too: "a", a stray 0xFF and "é"
        // make 3.
        EXPECT_EQ(graphemeCount(c.text), c.clusters.size()) << c.text;
    }
}

// The result holds the start offset 0 and the end of each cluster, so two clusters give three
// entries. The second call must replace the old entries, not append to them; empty text leaves
// just the 0.
TEST(Grapheme, BoundariesReuseTheCallersVector) {
    std::vector<std::size_t> bounds;
    graphemeBoundaries("ab", bounds);
    EXPECT_EQ(bounds, (std::vector<std::size_t>{0, 1, 2}));
    graphemeBoundaries("", bounds);
    EXPECT_EQ(bounds, (std::vector<std::size_t>{0}));
}

} // namespace
} // namespace Core
