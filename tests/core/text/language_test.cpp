/*
 * Checks how the interface language is found and used. preferredLanguagesFrom() builds an ordered
 * list of identifiers from command-line arguments and environment-style values, and
 * Language::resolve() picks a supported language from such a list. localized() then chooses
 * between an English and a Chinese text by the current language, which is shared state set through
 * Language::setCurrent().
 */
#include "core/text/language.h"
#include "core/text/preferred_languages.h"

#include <gtest/gtest.h>

namespace Core {
namespace {

TEST(Language, ResolvesTheFirstChineseOrEnglishIdentifier) {
    struct Case {
        std::vector<std::string> preferred;
        Language expected;
    };
    // Identifiers in other languages are skipped until a Chinese or English one turns up, so
    // "fr-FR", "zh-Hant" gives Chinese. Case, script and region do not matter: "zh-Hans-CN" also
    // gives traditional Chinese. With no match, or an empty list, the result is English.
    const Case cases[] = {
        {{"zh-Hant-TW", "en"}, Language::traditionalChinese},
        {{"en-US", "zh-Hant"}, Language::english},
        {{"zh-Hans-CN"}, Language::traditionalChinese},
        {{"ZH-HANT"}, Language::traditionalChinese},
        {{"EN"}, Language::english},
        {{"fr-FR", "de"}, Language::english},
        {{"fr-FR", "zh-Hant"}, Language::traditionalChinese},
        {{"ja", "en-GB", "zh-Hant"}, Language::english},
        {{"zh_TW"}, Language::traditionalChinese},
        {{}, Language::english},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Language::resolve(c.preferred), c.expected)
            << ::testing::PrintToString(c.preferred);
}

// Unlike resolve(), fromTag() takes only the exact spelling, so "zh-hant" is rejected.
TEST(Language, TagsRoundTrip) {
    EXPECT_EQ(Language::fromTag("en"), Language::english);
    EXPECT_EQ(Language::fromTag("zh-Hant"), Language::traditionalChinese);
    EXPECT_EQ(Language::fromTag("zh-hant"), std::nullopt);
    EXPECT_EQ(Language(Language::traditionalChinese).tag(), "zh-Hant");
}

TEST(Language, LocalizedFollowsTheCurrentLanguage) {
    // The current language outlives the test, so it is saved here and put back at the end;
    // otherwise later tests would see the wrong message language.
    Language saved = Language::current();
    Language::setCurrent(Language::traditionalChinese);
    EXPECT_EQ(localized("Unterminated quote", "引號沒有結束"), "引號沒有結束");
    Language::setCurrent(Language::english);
    EXPECT_EQ(localized("Unterminated quote", "引號沒有結束"), "Unterminated quote");
    Language::setCurrent(saved);
}

TEST(PreferredLanguages, SourcesInOrder) {
    struct Case {
        std::vector<std::string> arguments;
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::vector<std::string> expected;
    };
    // The argument list beats the language value, which beats the locale values. Of those, the
    // first that is set decides alone: "C" in lcAll gives an empty list even though lang holds
    // "zh_TW". An empty string counts as unset.
    const Case cases[] = {
        {{"-AppleLanguages", "(zh-Hant)"}, "en", nullptr, nullptr, "en_US.UTF-8", {"zh-Hant"}},
        {{"validate", "-AppleLanguages", "(en, \"zh-Hant\")"},
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         {"en", "zh-Hant"}},
        {{}, "fr:zh_TW", nullptr, nullptr, "en_US.UTF-8", {"fr", "zh_TW"}},
        {{}, "", "zh_TW.UTF-8", "en_US", "en_US", {"zh_TW"}},
        {{}, nullptr, nullptr, "de_DE.UTF-8@euro", "zh_TW", {"de_DE"}},
        {{}, nullptr, "C", nullptr, "zh_TW", {}},
        {{}, nullptr, nullptr, nullptr, "POSIX", {}},
        {{}, nullptr, nullptr, nullptr, nullptr, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(preferredLanguagesFrom(c.arguments, c.language, c.lcAll, c.lcMessages, c.lang),
                  c.expected);
}

TEST(PreferredLanguages, AppleLanguagesListSyntax) {
    EXPECT_EQ(parseAppleLanguagesList("(en)"), std::vector<std::string>{"en"});
    EXPECT_EQ(parseAppleLanguagesList(" ( \"zh-Hant\" , en ) "),
              (std::vector<std::string>{"zh-Hant", "en"}));
    // An empty list in parentheses is a valid answer with no entries, whereas text without
    // parentheses is no list at all and gives nullopt.
    EXPECT_EQ(parseAppleLanguagesList("()"), std::vector<std::string>{});
    EXPECT_EQ(parseAppleLanguagesList("en"), std::nullopt);
}

} // namespace
} // namespace Core
