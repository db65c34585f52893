#include "core/text/case_mapping.h"

#include <clocale>
#include <gtest/gtest.h>

namespace Core {
namespace {

TEST(CaseMapping, LowercasesWithoutLocale) {
    EXPECT_EQ(lowercased("Com.Example.APP"), "com.example.app");
    EXPECT_EQ(lowercased("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9"); // ÉTÉ
    EXPECT_EQ(lowercased("I"), "i");                                 // never dotless
    EXPECT_EQ(lowercased("\xC4\xB0"), "i\xCC\x87");                  // İ → i + dot above
    EXPECT_EQ(lowercased("\xE4\xB8\xAD"), "\xE4\xB8\xAD");
    // Sigma whatever its place: capital at the end, capital inside, final small.
    EXPECT_EQ(lowercased("\u039F\u0394\u039F\u03A3"), "\u03BF\u03B4\u03BF\u03C3");
    EXPECT_EQ(lowercased("\u039F\u0394\u039F\u03A3.app"), "\u03BF\u03B4\u03BF\u03C3.app");
    EXPECT_EQ(lowercased("\u03BF\u03B4\u03BF\u03C2"), "\u03BF\u03B4\u03BF\u03C3");
}

} // namespace
} // namespace Core
