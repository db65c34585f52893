/*
 * Pins the text of the built-in configuration in both languages and checks that it parses into the
 * expected values. The tests read it through DefaultConfig::yaml, either raw, for its line shape
 * and wording, or through Config::parse. The overload without an argument follows the process-wide
 * current language, so the tests that depend on it set that language through LanguageScope, which
 * puts the old one back at the end of its scope.
 */
#include "core/config/config.h"
#include "core/config/default_config.h"
#include "tests/core/config/yaml_builders.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Core {
namespace {

using TestYAML::LanguageScope;

// Splits at each line feed and keeps empty pieces: "a\n" gives "a" and "". The result has at least
// one piece, so callers may use front() and back() unchecked. The pieces are views into the
// caller's text and must not outlive it.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return out;
        start = end + 1;
    }
}

TEST(DefaultConfig, TextShape) {
    struct Case {
        Language language;
        std::size_t lineCount;
        std::string_view firstLine;
    };
    const Case cases[] = {{Language::english, 60, "# Vantrel config file"},
                          {Language::traditionalChinese, 59, "# Vantrel 設定檔"}};
    for (const Case& c : cases) {
        std::string_view text = DefaultConfig::yaml(c.language);
        std::vector<std::string_view> l = lines(text);
        EXPECT_EQ(l.size(), c.lineCount);
        EXPECT_EQ(l.front(), c.firstLine);
        EXPECT_EQ(l.back(), "      Someone"); // and no line feed after it
        // YAML forbids tabs as indentation. A carriage return would stay at the end of a piece,
        // since lines() splits at the line feed alone.
        EXPECT_EQ(text.find('\t'), std::string_view::npos);
        EXPECT_EQ(text.find('\r'), std::string_view::npos);
        for (std::string_view line : l)
            EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing space: " << line;
    }
}

TEST(DefaultConfig, NamesNothingThatExistsOnlyOnMacOS) {
    // These are case-sensitive substring searches, which is why both spellings of "menu bar" are
    // listed. "com." is aimed at reverse-DNS identifiers, but a sentence ending in "com." would
    // fail too.
    const std::string_view macOnly[] = {"Cmd", "Menu Bar", "menu bar", "Bundle ID", "com."};
    for (Language language : {Language::english, Language::traditionalChinese}) {
        std::string_view text = DefaultConfig::yaml(language);
        for (std::string_view word : macOnly)
            EXPECT_EQ(text.find(word), std::string_view::npos) << word;
        // A positive check: the searches above would also succeed on an empty text.
        EXPECT_NE(text.find("Ctrl+V"), std::string_view::npos);
    }
}

TEST(DefaultConfig, FollowsTheLanguage) {
    {
        LanguageScope scope(Language::traditionalChinese);
        EXPECT_EQ(DefaultConfig::yaml(), DefaultConfig::yaml(Language::traditionalChinese));
        // An argument wins over the current language, which is Chinese inside this scope.
        EXPECT_EQ(lines(DefaultConfig::yaml(Language::english)).front(), "# Vantrel config file");
    }
    LanguageScope scope(Language::english);
    EXPECT_EQ(DefaultConfig::yaml(), DefaultConfig::yaml(Language::english));
    EXPECT_NE(DefaultConfig::yaml(), DefaultConfig::yaml(Language::traditionalChinese));
}

// The commented paste-shortcut example works once its comment marks are taken away.
TEST(DefaultConfig, ThePasteShortcutExampleIsValid) {
    for (Language language : {Language::english, Language::traditionalChinese}) {
        std::string text(DefaultConfig::yaml(language));
        const std::string commented =
            "  #   - bundle_id: XTerm\n  #     paste_shortcut: ctrl+shift+v\n";
        // The example is matched byte for byte, indentation included. The assertion must stop the
        // test on npos, because replace() throws when the position is past the end.
        const std::size_t at = text.find(commented);
        ASSERT_NE(at, std::string::npos);
        // Dropping "# " moves the dash from column 6 to column 4, where the entry continues the
        // active overrides list.
        text.replace(at, commented.size(),
                     "    - bundle_id: XTerm\n      paste_shortcut: ctrl+shift+v\n");
        const Config config = Config::parse(text);
        // Code and Slack are active in the template, so the restored example is the third entry.
        ASSERT_EQ(config.overrides.size(), 3u);
        AppOverride expected{"XTerm", std::nullopt, std::nullopt, std::nullopt};
        expected.pasteShortcut = PasteShortcut::ctrlShiftV;
        EXPECT_EQ(config.overrides[2], expected);
    }
}

TEST(DefaultConfig, BothTemplatesDecodeToTheSameConfig) {
    Config english = Config::parse(DefaultConfig::yaml(Language::english));
    Config chinese = Config::parse(DefaultConfig::yaml(Language::traditionalChinese));
    EXPECT_EQ(english, chinese);
    EXPECT_TRUE(english.warnings.empty());

    // The expected settings come from a default-constructed Config, so a default changed in code
    // but not in the template fails here.
    EXPECT_EQ(english.settings, Config{}.settings);
    EXPECT_EQ(english.blacklist,
              (std::vector<std::string>{"org.remmina.Remmina", "Remote-viewer", "Virt-manager",
                                        "VirtualBox Machine", "xfreerdp"}));
    EXPECT_EQ(english.overrides, (std::vector<AppOverride>{{"Code", std::nullopt, 50, 300},
                                                           {"Slack", std::nullopt, 50, 300}}));
    ASSERT_EQ(english.snippets.size(), 4u);
    EXPECT_EQ(english.snippets[0].trigger, ";mail");
    EXPECT_EQ(english.snippets[0].replace, "someone@example.com");
    EXPECT_EQ(english.snippets[0].mode, InjectionMode::keys);
    EXPECT_EQ(english.snippets[1], (Snippet{";date", "{{date}}", std::nullopt}));
    EXPECT_EQ(english.snippets[2], (Snippet{";now", "{{datetime}}", std::nullopt}));
    // The replacement keeps its inner line feed but has none at the end, just as the template
    // itself ends right after "Someone".
    EXPECT_EQ(english.snippets[3], (Snippet{";sig", "Best regards,\nSomeone", std::nullopt}));

    // Warnings are chosen in the current language; there must be none in either.
    LanguageScope scope(Language::traditionalChinese);
    EXPECT_TRUE(Config::parse(DefaultConfig::yaml(Language::traditionalChinese)).warnings.empty());
}

} // namespace
} // namespace Core
