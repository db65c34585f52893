#include "core/text/case_mapping.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

namespace Core {
namespace {

// Makes Turkish the ICU default locale for one scope: there "I" lowers to a dotless "ı".
class TurkishDefaultLocale {
public:
    TurkishDefaultLocale() : saved_(icu::Locale::getDefault()) { setDefault(icu::Locale("tr")); }
    ~TurkishDefaultLocale() { setDefault(saved_); }
    TurkishDefaultLocale(const TurkishDefaultLocale&) = delete;
    TurkishDefaultLocale& operator=(const TurkishDefaultLocale&) = delete;

private:
    static void setDefault(const icu::Locale& locale) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(locale, status);
        EXPECT_TRUE(U_SUCCESS(status));
    }
    icu::Locale saved_;
};

TEST(CaseMapping, LowercasesWithoutLocale) {
    TurkishDefaultLocale turkish;
    EXPECT_EQ(lowercased("Com.Example.APP"), "com.example.app");
    EXPECT_EQ(lowercased("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9"); // ÉTÉ
    EXPECT_EQ(lowercased("I"), "i");                                 // never dotless
    EXPECT_EQ(lowercased("I\xC3\x89"), "i\xC3\xA9");                 // not even beside é
    EXPECT_EQ(lowercased("\xC4\xB0"), "i\xCC\x87");                  // İ → i + dot above
    EXPECT_EQ(lowercased("\xE4\xB8\xAD"), "\xE4\xB8\xAD");
    // Sigma whatever its place: capital at the end, capital inside, final small.
    EXPECT_EQ(lowercased("\u039F\u0394\u039F\u03A3"), "\u03BF\u03B4\u03BF\u03C3");
    EXPECT_EQ(lowercased("\u039F\u0394\u039F\u03A3.app"), "\u03BF\u03B4\u03BF\u03C3.app");
    EXPECT_EQ(lowercased("\u03BF\u03B4\u03BF\u03C2"), "\u03BF\u03B4\u03BF\u03C3");
}

} // namespace
} // namespace Core
