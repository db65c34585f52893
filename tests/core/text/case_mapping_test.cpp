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
}

} // namespace
} // namespace Core
