#include "core/text/normalization.h"

#include <gtest/gtest.h>

namespace Core {
namespace {

TEST(Normalization, CanonicalEquivalence) {
    const std::string precomposed = "\xC3\xA9"; // é
    const std::string decomposed = "e\xCC\x81"; // e + U+0301
    EXPECT_EQ(toNFC(decomposed), precomposed);
    EXPECT_TRUE(isNFC(precomposed));
    EXPECT_FALSE(isNFC(decomposed));
    EXPECT_TRUE(canonicallyEqual(precomposed, decomposed));
    EXPECT_FALSE(canonicallyEqual("e", precomposed));
    // Width and case stay significant.
    EXPECT_FALSE(canonicallyEqual("A", "a"));
    EXPECT_FALSE(canonicallyEqual("\xEF\xBC\xA1", "A")); // fullwidth A
    // Ill-formed input is repaired, never undefined.
    EXPECT_EQ(toNFC("\xFF"), "\xEF\xBF\xBD");
    EXPECT_FALSE(isNFC("\xFF"));
}

} // namespace
} // namespace Core
