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
}

} // namespace
} // namespace Core
