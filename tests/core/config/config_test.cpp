/*
 * Runs YAML text through Config::parse and checks what comes out: the decoded values, the
 * warnings, or the exact message of the ConfigError thrown. The cases cover both the reader, which
 * turns text into values and knows line numbers, and the schema rules applied after it. Message
 * wording follows the current language, so each test that compares wording holds a LanguageScope
 * while it parses. The tests share only parseError, and none depends on another having run.
 */
#include "core/config/config.h"
#include "core/config/config_error.h"
#include "tests/core/config/yaml_builders.h"

#include <gtest/gtest.h>

namespace Core {
namespace {

using TestYAML::LanguageScope;

// Turns the outcome into a string so that success and failure can be compared the same way. A text
// that parses gives "(no error)", which matches no expected message, so a missing exception fails
// the comparison. Exceptions other than ConfigError pass through to the test framework.
std::string parseError(std::string_view text) {
    try {
        Config::parse(text);
        return "(no error)";
    } catch (const ConfigError& e) {
        return e.message();
    }
}

TEST(ConfigParse, EmptyDocumentsGiveTheDefaults) {
    // A section key with nothing after it holds null, which counts the same as leaving the section
    // out.
    for (std::string_view text : {"", "\n\n", "# only a comment\n\n  # another\n", "---\n",
                                  "settings:\n", "settings:\napps:\nsnippets:\n"})
        EXPECT_EQ(Config::parse(text), Config{}) << text;
}

TEST(ConfigParse, YAMLErrorsKeepTheirLine) {
    const std::string text = "settings:\n  enabled: true\n  default_mode: [keys]\nbogus: 1\n";
    {
        LanguageScope scope(Language::english);
        // rfind with start position 0 can match only at the beginning, so this is a prefix test.
        // The detail after the line number is left open.
        EXPECT_EQ(parseError(text).rfind("Invalid YAML: Line 3: ", 0), 0u) << parseError(text);
    }
    LanguageScope scope(Language::traditionalChinese);
    EXPECT_EQ(parseError(text).rfind("YAML 語法錯誤，第 3 行：", 0), 0u) << parseError(text);
}

TEST(ConfigParse, SchemaErrorsFromText) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Null is fine for a whole section but not for a field such as enabled. Quoting matters too:
    // '40' is text, not a number. In the tab case the doubled backslash leaves an escape for the
    // YAML reader to turn into a real tab.
    const Case cases[] = {
        {"- a\n- b\n", "The config file must be a key: value mapping"},
        {"setting:\n  enabled: true\n",
         "Unknown field setting (allowed: apps, settings, snippets)"},
        {"settings:\n  enabled: yes\n", "settings.enabled must be true or false"},
        {"settings:\n  enabled: \"true\"\n", "settings.enabled must be true or false"},
        {"settings:\n  enabled:\n", "settings.enabled must be true or false"},
        {"settings:\n  keys_max_length: '40'\n",
         "settings.keys_max_length must be a whole number of 0 or more"},
        {"apps:\n  blacklist: com.vmware.fusion\n",
         "apps.blacklist must be a list of \"- item\" entries"},
        {"apps:\n  blacklist:\n    - ''\n",
         "apps.blacklist[0] is required and must be non-empty text"},
        {"apps:\n  overrides:\n    - com.vmware.fusion\n",
         "apps.overrides[0] must be a key: value mapping"},
        {"apps:\n  overrides:\n    - restore_delay_ms: 10001\n      bundle_id: a\n",
         "apps.overrides[0].restore_delay_ms must not exceed 10000 ms"},
        {"snippets:\n  - trigger: \";a\\tb\"\n    replace: x\n",
         "snippets[0].trigger must not contain line breaks, tabs, or other control characters"},
        {"snippets:\n  - trigger: ;d\n    replace: a\n  - trigger: ;x\n    replace: b\n"
         "  - trigger: ;d\n    replace: c\n",
         "snippets[2].trigger \";d\" is a duplicate"},
        {"snippets:\n  - trigger: ;a\n    replace:\n",
         "snippets[0].replace is required and must be text"},
        {"snippets:\n  - trigger: ;a\n    replace: ~\n",
         "snippets[0].replace is required and must be text"},
    };
    LanguageScope scope(Language::english);
    for (const Case& c : cases)
        EXPECT_EQ(parseError(c.text), c.message) << c.text;
}

TEST(ConfigParse, CommentsAndKeyOrderDoNotMatterButSnippetOrderDoes) {
    const char* a = "settings:\n  default_mode: keys\n  enabled: false\n"
                    "snippets:\n  - trigger: ;a\n    replace: A\n  - trigger: ;b\n    replace: B\n";
    const char* b = "# header\nsnippets:\n  - replace: A # the first\n    trigger: ;a\n"
                    "  - trigger: ;b\n    replace: B\nsettings:\n  enabled: false\n"
                    "  default_mode: \"keys\"\n";
    const char* c = "settings:\n  default_mode: keys\n  enabled: false\n"
                    "snippets:\n  - trigger: ;b\n    replace: B\n  - trigger: ;a\n    replace: A\n";
    // Text b swaps the sections and the fields, adds comments and quotes "keys", yet decodes to
    // the same values. Text c only swaps the two snippets, and that alone must make the configs
    // differ.
    EXPECT_EQ(Config::parse(a), Config::parse(b));
    EXPECT_NE(Config::parse(a), Config::parse(c));
}

TEST(ConfigParse, ValuesThroughTheReader) {
    Config c = Config::parse("settings:\n  keys_max_length: +40\n  pre_paste_delay_ms: 10000\n"
                             "snippets:\n  - trigger: ';it''s'\n    replace: ''\n"
                             "  - trigger: \";\\u00e9\"\n    replace: |-\n      one\n      two\n"
                             "    mode: keys\n");
    EXPECT_EQ(c.settings.keysMaxLength, 40);
    EXPECT_EQ(c.settings.prePasteDelayMs, 10000);
    EXPECT_EQ(c.snippets, (std::vector<Snippet>{{";it's", "", std::nullopt},
                                                {";\u00e9", "one\ntwo", InjectionMode::keys}}));
}

TEST(ConfigParse, WarningsComeWithTheConfig) {
    const char* text = "snippets:\n  - trigger: ;d\n    replace: x\n"
                       "  - trigger: ;date\n    replace: y\n";
    {
        LanguageScope scope(Language::english);
        // ";d" is a prefix of ";date", so it completes first while the longer trigger is being
        // typed. Such a config still loads. The text is parsed again in the second scope because
        // warnings are stored as finished strings.
        EXPECT_EQ(Config::parse(text).warnings,
                  std::vector<std::string>{
                      "Trigger \";date\" is always pre-empted by \";d\" and will never match"});
    }
    LanguageScope scope(Language::traditionalChinese);
    EXPECT_EQ(Config::parse(text).warnings,
              std::vector<std::string>{"觸發詞「;date」會被「;d」搶先展開，永遠不會命中"});
}

} // namespace
} // namespace Core
