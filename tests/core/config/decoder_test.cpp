/*
 * Feeds hand-built YAML values straight to Decoder, so that the schema rules are tested without
 * the text reader. One large table pairs bad documents with the exact English and Chinese messages
 * and is run once per language; the remaining tests check accepted values, defaults and limits.
 * Many table rows hold two faults on purpose, because decoding stops at the first problem and the
 * order of the checks is part of what is pinned here. The with... helpers wrap a fragment in its
 * section, which fixes the path that appears in the message.
 */
#include "core/config/config_error.h"
#include "core/config/decoder.h"
#include "tests/core/config/yaml_builders.h"

#include <gtest/gtest.h>

namespace Core {
namespace {

using namespace TestYAML;

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Entries go in as a list, not a sorted map, so a case can put keys in an order that differs from
// the order in which they are checked.
YAMLValue withSettings(std::vector<YAMLEntry> entries) {
    return map({{"settings", map(std::move(entries))}});
}
YAMLValue withApps(std::vector<YAMLEntry> entries) {
    return map({{"apps", map(std::move(entries))}});
}
// The list has a single item, so errors from these entries are reported under apps.overrides[0].
// Cases that need a later index build the list themselves through withApps.
YAMLValue withOverride(std::vector<YAMLEntry> entries) {
    return withApps({{"overrides", seq({map(std::move(entries))})}});
}
// An item's position in the vector is the index in the message: a fault in the second item is
// reported as snippets[1].
YAMLValue withSnippets(std::vector<YAMLValue> items) {
    return map({{"snippets", seq(std::move(items))}});
}

// One bad document with its full message in both languages. The name is only printed when a check
// fails and need not be unique; the rows added by the loops at the end of errorCases share one
// name per loop.
struct ErrorCase {
    const char* name;
    YAMLValue document;
    std::string english;
    std::string chinese;
};

// Returns the message of the ConfigError, or a marker that cannot equal an expected message if the
// document was accepted. The snippet count in the marker shows what got through: a lone valid
// snippet would give "(no error; 1 snippets)".
std::string decodeError(const YAMLValue& document) {
    try {
        Config c = Decoder::config(document);
        return "(no error; " + std::to_string(c.snippets.size()) + " snippets)";
    } catch (const ConfigError& e) {
        return e.message();
    }
}

// The allowed keys are listed alphabetically in messages, while values are checked in another
// order: enabled comes before expand_when_ime_active in both, but default_mode is listed ahead of
// enabled. A new settings key must be added here and in the Chinese list, or the typo cases fail.
const std::string settingsKeys = "default_mode, enabled, expand_when_ime_active, keys_max_length, "
                                 "pre_paste_delay_ms, restore_delay_ms";
// Same keys in the same order, joined by the Chinese list mark instead of a comma and a space.
const std::string settingsKeysZh =
    "default_mode、enabled、expand_when_ime_active、keys_max_length、pre_paste_delay_ms、"
    "restore_delay_ms";

// Builds the table afresh on each call. The handwritten rows come first, grouped by section, and
// the loops then append many bad spellings of a boolean, a mode and an integer that share one
// message. Expected texts are written out in full rather than taken from the production message
// code, so a change of wording there shows up as a failure here.
std::vector<ErrorCase> errorCases() {
    // The leading space lets these follow a field path directly, as in "settings.restore_delay_ms"
    // + wholeEn.
    const std::string wholeEn = " must be a whole number of 0 or more";
    const std::string wholeZh = " 必須是 0 以上的整數";
    // The rows with two faults fix the order of checks. Unknown keys in a mapping are reported
    // before its values are looked at; settings come before apps, and apps before snippets,
    // whatever the file order. In an override, bundle_id precedes the delays and the delays
    // precede paste_shortcut. For a trigger, length is tested before control characters, so 65
    // tabs count as too long, and a duplicate is reported before a missing replace. The NUL case
    // passes a length of 3 because a plain C string would end at the NUL.
    std::vector<ErrorCase> cases = {
        {"document scalar", plain("hello"), "The config file must be a key: value mapping",
         "設定檔 必須是 key: value 的結構"},
        {"document list", seq({plain("a")}), "The config file must be a key: value mapping",
         "設定檔 必須是 key: value 的結構"},
        {"top-level typo", map({{"setting", null()}}),
         "Unknown field setting (allowed: apps, settings, snippets)",
         "不認得的欄位 setting（可用：apps、settings、snippets）"},
        {"top-level keys before values", map({{"settings", plain("x")}, {"extra", null()}}),
         "Unknown field extra (allowed: apps, settings, snippets)",
         "不認得的欄位 extra（可用：apps、settings、snippets）"},
        {"settings scalar", map({{"settings", plain("on")}}),
         "settings must be a key: value mapping", "settings 必須是 key: value 的結構"},
        {"settings list", map({{"settings", seq({})}}), "settings must be a key: value mapping",
         "settings 必須是 key: value 的結構"},
        {"settings typo", withSettings({{"enable", plain("true")}}),
         "Unknown field settings.enable (allowed: " + settingsKeys + ")",
         "不認得的欄位 settings.enable（可用：" + settingsKeysZh + "）"},
        {"settings keys before values",
         withSettings({{"enabled", plain("yes")}, {"Enabled", plain("true")}}),
         "Unknown field settings.Enabled (allowed: " + settingsKeys + ")",
         "不認得的欄位 settings.Enabled（可用：" + settingsKeysZh + "）"},
        {"delay above limit", withSettings({{"pre_paste_delay_ms", plain("10001")}}),
         "settings.pre_paste_delay_ms must not exceed 10000 ms",
         "settings.pre_paste_delay_ms 不可超過 10000 毫秒"},
        {"restore delay above limit", withSettings({{"restore_delay_ms", plain("99999")}}),
         "settings.restore_delay_ms must not exceed 10000 ms",
         "settings.restore_delay_ms 不可超過 10000 毫秒"},
        {"delay negative", withSettings({{"restore_delay_ms", plain("-5")}}),
         "settings.restore_delay_ms" + wholeEn, "settings.restore_delay_ms" + wholeZh},
        {"settings checked in table order",
         withSettings({{"expand_when_ime_active", plain("no")}, {"enabled", plain("no")}}),
         "settings.enabled must be true or false", "settings.enabled 必須是 true 或 false"},
        {"apps scalar", map({{"apps", plain("none")}}), "apps must be a key: value mapping",
         "apps 必須是 key: value 的結構"},
        {"apps typo", withApps({{"blacklists", null()}}),
         "Unknown field apps.blacklists (allowed: blacklist, overrides)",
         "不認得的欄位 apps.blacklists（可用：blacklist、overrides）"},
        {"blacklist scalar", withApps({{"blacklist", plain("com.vmware.fusion")}}),
         "apps.blacklist must be a list of \"- item\" entries",
         "apps.blacklist 必須是「- 項目」的清單"},
        {"blacklist mapping", withApps({{"blacklist", map({{"a", null()}})}}),
         "apps.blacklist must be a list of \"- item\" entries",
         "apps.blacklist 必須是「- 項目」的清單"},
        {"blacklist empty item", withApps({{"blacklist", seq({quoted("")})}}),
         "apps.blacklist[0] is required and must be non-empty text",
         "apps.blacklist[0] 必填，且必須是非空文字"},
        {"blacklist null item", withApps({{"blacklist", seq({plain("a"), null()})}}),
         "apps.blacklist[1] is required and must be non-empty text",
         "apps.blacklist[1] 必填，且必須是非空文字"},
        {"blacklist list item", withApps({{"blacklist", seq({seq({plain("a")})})}}),
         "apps.blacklist[0] is required and must be non-empty text",
         "apps.blacklist[0] 必填，且必須是非空文字"},
        {"blacklist before overrides",
         withApps({{"overrides", plain("x")}, {"blacklist", seq({quoted("")})}}),
         "apps.blacklist[0] is required and must be non-empty text",
         "apps.blacklist[0] 必填，且必須是非空文字"},
        {"overrides scalar", withApps({{"overrides", plain("x")}}),
         "apps.overrides must be a list of \"- item\" entries",
         "apps.overrides 必須是「- 項目」的清單"},
        {"override plain text", withApps({{"overrides", seq({plain("com.vmware.fusion")})}}),
         "apps.overrides[0] must be a key: value mapping",
         "apps.overrides[0] 必須是 key: value 的結構"},
        {"override without bundle_id", withOverride({{"mode", plain("keys")}}),
         "apps.overrides[0].bundle_id is required and must be non-empty text",
         "apps.overrides[0].bundle_id 必填，且必須是非空文字"},
        {"override null item", withApps({{"overrides", seq({null()})}}),
         "apps.overrides[0].bundle_id is required and must be non-empty text",
         "apps.overrides[0].bundle_id 必填，且必須是非空文字"},
        {"override disallowed key beats bad mode",
         withOverride({{"bundle_id", plain("a")}, {"mode", plain("paste")}, {"delay", plain("1")}}),
         "Unknown field apps.overrides[0].delay (allowed: bundle_id, mode, paste_shortcut, "
         "pre_paste_delay_ms, restore_delay_ms)",
         "不認得的欄位 apps.overrides[0].delay（可用：bundle_id、mode、paste_shortcut、"
         "pre_paste_delay_ms、restore_delay_ms）"},
        {"override paste shortcut in other case",
         withOverride({{"bundle_id", plain("a")}, {"paste_shortcut", plain("Ctrl+Shift+V")}}),
         "apps.overrides[0].paste_shortcut must be ctrl+v, ctrl+shift+v or shift+insert",
         "apps.overrides[0].paste_shortcut 必須是 ctrl+v、ctrl+shift+v 或 shift+insert"},
        {"override paste shortcut spelled otherwise",
         withOverride({{"bundle_id", plain("a")}, {"paste_shortcut", plain("ctrl-shift-v")}}),
         "apps.overrides[0].paste_shortcut must be ctrl+v, ctrl+shift+v or shift+insert",
         "apps.overrides[0].paste_shortcut 必須是 ctrl+v、ctrl+shift+v 或 shift+insert"},
        {"override paste shortcut null",
         withOverride({{"bundle_id", plain("a")}, {"paste_shortcut", null()}}),
         "apps.overrides[0].paste_shortcut must be ctrl+v, ctrl+shift+v or shift+insert",
         "apps.overrides[0].paste_shortcut 必須是 ctrl+v、ctrl+shift+v 或 shift+insert"},
        {"override paste shortcut list",
         withOverride({{"bundle_id", plain("a")}, {"paste_shortcut", seq({plain("ctrl+v")})}}),
         "apps.overrides[0].paste_shortcut must be ctrl+v, ctrl+shift+v or shift+insert",
         "apps.overrides[0].paste_shortcut 必須是 ctrl+v、ctrl+shift+v 或 shift+insert"},
        {"override delays before paste shortcut",
         withOverride({{"bundle_id", plain("a")},
                       {"paste_shortcut", plain("x")},
                       {"restore_delay_ms", plain("10001")}}),
         "apps.overrides[0].restore_delay_ms must not exceed 10000 ms",
         "apps.overrides[0].restore_delay_ms 不可超過 10000 毫秒"},
        {"override bad mode", withOverride({{"bundle_id", plain("a")}, {"mode", plain("Keys")}}),
         "apps.overrides[0].mode must be clipboard or keys",
         "apps.overrides[0].mode 必須是 clipboard 或 keys"},
        {"override delay above limit",
         withApps({{"overrides", seq({map({{"bundle_id", plain("a")}}),
                                      map({{"bundle_id", plain("b")},
                                           {"restore_delay_ms", plain("10001")}})})}}),
         "apps.overrides[1].restore_delay_ms must not exceed 10000 ms",
         "apps.overrides[1].restore_delay_ms 不可超過 10000 毫秒"},
        {"override null delay",
         withOverride({{"bundle_id", plain("a")}, {"pre_paste_delay_ms", null()}}),
         "apps.overrides[0].pre_paste_delay_ms" + wholeEn,
         "apps.overrides[0].pre_paste_delay_ms" + wholeZh},
        {"override fields in order",
         withOverride({{"restore_delay_ms", plain("x")}, {"bundle_id", quoted("")}}),
         "apps.overrides[0].bundle_id is required and must be non-empty text",
         "apps.overrides[0].bundle_id 必填，且必須是非空文字"},
        {"settings before apps",
         map({{"apps", plain("x")}, {"settings", map({{"enabled", plain("1")}})}}),
         "settings.enabled must be true or false", "settings.enabled 必須是 true 或 false"},
        {"apps before snippets", map({{"snippets", plain("x")}, {"apps", plain("x")}}),
         "apps must be a key: value mapping", "apps 必須是 key: value 的結構"},
        {"snippets scalar", map({{"snippets", plain("x")}}),
         "snippets must be a list of \"- item\" entries", "snippets 必須是「- 項目」的清單"},
        {"snippets mapping", map({{"snippets", map({{"trigger", plain("x")}})}}),
         "snippets must be a list of \"- item\" entries", "snippets 必須是「- 項目」的清單"},
        {"snippet scalar item", withSnippets({snippet(";a"), plain(";b")}),
         "snippets[1] must be a key: value mapping", "snippets[1] 必須是 key: value 的結構"},
        {"snippet typo", withSnippets({map({{"trigger", plain(";a")}, {"replce", plain("x")}})}),
         "Unknown field snippets[0].replce (allowed: mode, replace, trigger)",
         "不認得的欄位 snippets[0].replce（可用：mode、replace、trigger）"},
        {"snippet null item", withSnippets({null()}),
         "snippets[0].trigger is required and must be non-empty text",
         "snippets[0].trigger 必填，且必須是非空文字"},
        {"trigger missing", withSnippets({map({{"replace", plain("x")}})}),
         "snippets[0].trigger is required and must be non-empty text",
         "snippets[0].trigger 必填，且必須是非空文字"},
        {"trigger empty", withSnippets({map({{"trigger", quoted("")}, {"replace", plain("x")}})}),
         "snippets[0].trigger is required and must be non-empty text",
         "snippets[0].trigger 必填，且必須是非空文字"},
        {"trigger mapping",
         withSnippets({map({{"trigger", map({{"a", null()}})}, {"replace", plain("x")}})}),
         "snippets[0].trigger is required and must be non-empty text",
         "snippets[0].trigger 必填，且必須是非空文字"},
        {"trigger of 65 characters", withSnippets({snippet(repeated("a", 65))}),
         "snippets[0].trigger must be at most 64 characters",
         "snippets[0].trigger 不可超過 64 個字元"},
        {"trigger of 65 accented characters", withSnippets({snippet(repeated("e\u0301", 65))}),
         "snippets[0].trigger must be at most 64 characters",
         "snippets[0].trigger 不可超過 64 個字元"},
        {"trigger with tab", withSnippets({snippet(";a\tb")}),
         "snippets[0].trigger must not contain line breaks, tabs, or other control characters",
         "snippets[0].trigger 不可包含換行、Tab 或其他控制字元"},
        {"trigger with line feed", withSnippets({snippet("a"), snippet(";a\n")}),
         "snippets[1].trigger must not contain line breaks, tabs, or other control characters",
         "snippets[1].trigger 不可包含換行、Tab 或其他控制字元"},
        {"trigger with NUL", withSnippets({snippet(std::string(";a\0", 3))}),
         "snippets[0].trigger must not contain line breaks, tabs, or other control characters",
         "snippets[0].trigger 不可包含換行、Tab 或其他控制字元"},
        {"trigger with DEL", withSnippets({snippet(";a\x7f")}),
         "snippets[0].trigger must not contain line breaks, tabs, or other control characters",
         "snippets[0].trigger 不可包含換行、Tab 或其他控制字元"},
        {"trigger with NEL", withSnippets({snippet(";a\u0085")}),
         "snippets[0].trigger must not contain line breaks, tabs, or other control characters",
         "snippets[0].trigger 不可包含換行、Tab 或其他控制字元"},
        {"length before control characters", withSnippets({snippet(repeated("\t", 65))}),
         "snippets[0].trigger must be at most 64 characters",
         "snippets[0].trigger 不可超過 64 個字元"},
        {"duplicate trigger", withSnippets({snippet(";d"), snippet(";x"), snippet(";d")}),
         "snippets[2].trigger \";d\" is a duplicate", "snippets[2].trigger「;d」重複"},
        {"canonically equal duplicate", withSnippets({snippet(";\u00e9"), snippet(";e\u0301")}),
         "snippets[1].trigger \";e\u0301\" is a duplicate", "snippets[1].trigger「;e\u0301」重複"},
        {"duplicate beats missing replace",
         withSnippets({snippet(";d"), map({{"trigger", plain(";d")}})}),
         "snippets[1].trigger \";d\" is a duplicate", "snippets[1].trigger「;d」重複"},
        {"replace missing", withSnippets({map({{"trigger", plain(";a")}})}),
         "snippets[0].replace is required and must be text",
         "snippets[0].replace 必填，且必須是文字"},
        {"replace null", withSnippets({map({{"trigger", plain(";a")}, {"replace", null()}})}),
         "snippets[0].replace is required and must be text",
         "snippets[0].replace 必填，且必須是文字"},
        {"replace list", withSnippets({map({{"trigger", plain(";a")}, {"replace", seq({})}})}),
         "snippets[0].replace is required and must be text",
         "snippets[0].replace 必填，且必須是文字"},
        {"snippet mode",
         withSnippets({map(
             {{"trigger", plain(";a")}, {"replace", plain("x")}, {"mode", quoted("Clipboard")}})}),
         "snippets[0].mode must be clipboard or keys", "snippets[0].mode 必須是 clipboard 或 keys"},
        {"replace before mode",
         withSnippets({map({{"trigger", plain(";a")}, {"mode", plain("x")}})}),
         "snippets[0].replace is required and must be text",
         "snippets[0].replace 必填，且必須是文字"},
        {"first bad snippet wins",
         withSnippets({snippet(";a"), map({{"trigger", plain(";b")}}), null()}),
         "snippets[1].replace is required and must be text",
         "snippets[1].replace 必填，且必須是文字"},
    };

    // Only the plain lower-case words true and false are booleans. The YAML 1.1 spelling yes,
    // other letter cases and 1 are refused, and so is a quoted "true", because quotes make it
    // text. Null is an error here even though a missing key would simply keep the default.
    for (YAMLValue bad : {plain("yes"), plain("True"), plain("TRUE"), plain("1"), quoted("true"),
                          null(), seq({plain("true")}), map({{"true", null()}}), plain("")})
        cases.push_back({"bad boolean", withSettings({{"enabled", bad}}),
                         "settings.enabled must be true or false",
                         "settings.enabled 必須是 true 或 false"});
    // Mode names must match exactly, with no trimming or case folding: " keys" fails on its
    // leading space. Quoting is not a fault for a mode, unlike for booleans and integers, so no
    // quoted value is listed.
    for (YAMLValue bad : {plain("CLIPBOARD"), plain(" keys"), plain("paste"), null(),
                          seq({plain("keys")}), plain("")})
        cases.push_back({"bad mode", withSettings({{"default_mode", bad}}),
                         "settings.default_mode must be clipboard or keys",
                         "settings.default_mode 必須是 clipboard 或 keys"});
    // An integer is an optional single sign followed by ASCII digits and nothing else, so spaces,
    // underscores, exponents, hex and the digits of other scripts fail. 9223372036854775808 is one
    // more than INT64_MAX and must be refused rather than wrap around. -9223372036854775808 does
    // fit in 64 bits but is negative. These cases all give the same message, so overflow is not
    // told apart from bad syntax.
    for (YAMLValue bad : {plain("-1"),
                          plain("1.5"),
                          plain("1e3"),
                          plain("0x10"),
                          plain("1_000"),
                          quoted("40"),
                          plain("12345678901234567890"),
                          plain("9223372036854775808"),
                          plain("-9223372036854775808"),
                          plain(""),
                          plain("+"),
                          plain("-"),
                          plain("+-1"),
                          plain("++1"),
                          plain(" 1"),
                          plain("1 "),
                          plain("\u0661\u0662"),
                          plain("\uff11"),
                          null(),
                          seq({plain("1")}),
                          map({{"1", null()}})})
        cases.push_back({"bad integer", withSettings({{"keys_max_length", bad}}),
                         "settings.keys_max_length" + wholeEn,
                         "settings.keys_max_length" + wholeZh});
    return cases;
}

// The parameter is the language, so the whole table runs as one test per language and a failure
// shows which wording is wrong.
class DecoderErrors : public ::testing::TestWithParam<Language::Value> {};

TEST_P(DecoderErrors, ReportTheFirstProblemExactly) {
    // Set before any decoding and kept until the test ends, so errors are both thrown and read in
    // the language under test.
    LanguageScope scope(GetParam());
    for (const ErrorCase& c : errorCases()) {
        const std::string& expected = GetParam() == Language::english ? c.english : c.chinese;
        // EXPECT rather than ASSERT lets the loop go on, so one run lists every row that fails.
        // The row name identifies the case.
        EXPECT_EQ(decodeError(c.document), expected) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, DecoderErrors,
                         ::testing::Values(Language::english, Language::traditionalChinese));

TEST(Decoder, NullDocumentGivesDefaults) {
    // Null means "not given" at each container level: the document, a section, and a list inside a
    // section. It does not carry over to list items, where a null blacklist entry or snippet is an
    // error.
    EXPECT_EQ(Decoder::config(null()), Config{});
    EXPECT_EQ(Decoder::config(map({{"settings", null()}, {"apps", null()}, {"snippets", null()}})),
              Config{});
    EXPECT_EQ(Decoder::config(withApps({{"blacklist", null()}, {"overrides", null()}})), Config{});
    EXPECT_EQ(Decoder::config(map({})), Config{});
}

TEST(Decoder, DefaultsMatchTheModel) {
    Config c;
    // The values are positional: enabled, default mode, keys_max_length, pre-paste delay, restore
    // delay, expand_when_ime_active. The two delays share a type, so swapping 30 and 150 would
    // compile and only fail at run time.
    EXPECT_EQ(c.settings, (Settings{true, InjectionMode::clipboard, 32, 30, 150, false}));
    EXPECT_TRUE(c.blacklist.empty());
    EXPECT_TRUE(c.overrides.empty());
    EXPECT_TRUE(c.snippets.empty());
    EXPECT_TRUE(c.warnings.empty());
    // The 64 and 65 character triggers in this file are written as literals. This check fails if
    // the limit moves, as a reminder to move them too.
    EXPECT_EQ(Config::maxTriggerLength, 64);
}

TEST(Decoder, AcceptedIntegers) {
    struct Case {
        const char* text;
        std::int64_t value;
    };
    // The sign rule is about the value, not the character: "-0" and "-000" are zero and pass,
    // while "-1" does not. Leading zeros do not mean octal. 100000 is accepted because the 10000
    // ms ceiling applies to delays and not to keys_max_length.
    const Case cases[] = {{"+40", 40},
                          {"007", 7},
                          {"-0", 0},
                          {"0", 0},
                          {"100000", 100000},
                          {"+0", 0},
                          {"9223372036854775807", INT64_MAX},
                          {"-000", 0}};
    for (const Case& c : cases) {
        Config config = Decoder::config(withSettings({{"keys_max_length", plain(c.text)}}));
        EXPECT_EQ(config.settings.keysMaxLength, c.value) << c.text;
    }
    // A null pointer stands for a key that is absent and gives no value. A key that is present but
    // holds null is different and is an error, as the "override null delay" row shows.
    EXPECT_EQ(Decoder::delay(nullptr, "x"), std::nullopt);
    // Needs a named variable because delay takes a pointer. The limit is inclusive: 10000 passes
    // here and 10001 is refused in the error table.
    YAMLValue limit = plain("10000");
    EXPECT_EQ(Decoder::delay(&limit, "x"), 10000);
}

TEST(Decoder, SettingsAreDecoded) {
    // Each field gets a value other than its default, so a key that was ignored or stored in the
    // wrong field would show. The delays sit at both ends of their range, 0 and 10000.
    Config c = Decoder::config(withSettings({{"enabled", plain("false")},
                                             {"default_mode", quoted("keys")},
                                             {"keys_max_length", plain("12")},
                                             {"pre_paste_delay_ms", plain("0")},
                                             {"restore_delay_ms", plain("10000")},
                                             {"expand_when_ime_active", plain("true")}}));
    EXPECT_EQ(c.settings, (Settings{false, InjectionMode::keys, 12, 0, 10000, true}));

    // A missing key keeps its default while its neighbours change.
    c = Decoder::config(withSettings({{"restore_delay_ms", plain("7")}}));
    // Only the fifth value differs from the defaults, 7 in place of 150.
    EXPECT_EQ(c.settings, (Settings{true, InjectionMode::clipboard, 32, 30, 7, false}));
}

TEST(Decoder, AppsAndSnippetsKeepFileOrderAndAbsentFields) {
    // The second override and the second snippet list their keys in a different order from the
    // first ones, so fields must be found by name and not by position.
    YAMLValue document = map({
        {"apps", map({{"blacklist", seq({plain("com.b"), quoted("com.a*"), plain("com.b")})},
                      {"overrides", seq({map({{"bundle_id", plain("com.microsoft.VSCode")},
                                              {"pre_paste_delay_ms", plain("50")}}),
                                         map({{"restore_delay_ms", plain("300")},
                                              {"mode", plain("keys")},
                                              {"bundle_id", quoted("com.x")}})})}})},
        {"snippets",
         seq({map({{"trigger", plain(";sig")}, {"replace", quoted("Best,\nMe")}}),
              map({{"mode", quoted("clipboard")},
                   {"replace", quoted("")},
                   {"trigger", quoted(";e")}}),
              map({{"trigger", plain(";k")}, {"replace", plain("k")}, {"mode", plain("keys")}})})},
    });
    Config c = Decoder::config(document);
    // The list is neither sorted nor stripped of repeats: "com.b" stays at both ends. A repeated
    // trigger, by contrast, is an error.
    EXPECT_EQ(c.blacklist, (std::vector<std::string>{"com.b", "com.a*", "com.b"}));
    // ASSERT stops the test here if the count is wrong, since indexing past the end of the vector
    // below would be undefined behaviour.
    ASSERT_EQ(c.overrides.size(), 2u);
    // The values after the bundle id are mode, pre-paste delay and restore delay. Fields missing
    // from the file stay empty instead of being filled in from the settings.
    EXPECT_EQ(c.overrides[0],
              (AppOverride{"com.microsoft.VSCode", std::nullopt, 50, std::nullopt}));
    EXPECT_EQ(c.overrides[1], (AppOverride{"com.x", InjectionMode::keys, std::nullopt, 300}));
    // An empty replacement is valid, unlike an empty trigger. The second snippet keeps its
    // explicit clipboard mode, while the first has none.
    EXPECT_EQ(c.snippets, (std::vector<Snippet>{{";sig", "Best,\nMe", std::nullopt},
                                                {";e", "", InjectionMode::clipboard},
                                                {";k", "k", InjectionMode::keys}}));
    // None of ";sig", ";e" and ";k" is a prefix of another, so there is nothing to warn about.
    EXPECT_TRUE(c.warnings.empty());

    // Explicit values equal to the defaults are kept, not folded into absent ones: a global
    // setting changed later must not reach them.
    AppOverride absent{"a", std::nullopt, std::nullopt, std::nullopt};
    // 30 and 150 are the default delays and clipboard is the default mode, so only the presence of
    // the values tells this override from the absent one.
    AppOverride explicitGlobals{"a", InjectionMode::clipboard, 30, 150};
    EXPECT_EQ(Decoder::config(withOverride({{"bundle_id", plain("a")}})).overrides,
              std::vector<AppOverride>{absent});
    EXPECT_EQ(Decoder::config(withOverride({{"bundle_id", plain("a")},
                                            {"mode", plain("clipboard")},
                                            {"pre_paste_delay_ms", plain("30")},
                                            {"restore_delay_ms", plain("150")}}))
                  .overrides,
              std::vector<AppOverride>{explicitGlobals});
}

TEST(Decoder, PasteShortcutsAreDecoded) {
    // The two ctrl+shift+v rows differ only in quoting, which must not matter for this field.
    // Spelling does matter: "Ctrl+Shift+V" and "ctrl-shift-v" are in the error table.
    const struct {
        YAMLValue value;
        PasteShortcut expected;
    } cases[] = {
        {plain("ctrl+v"), PasteShortcut::ctrlV},
        {plain("ctrl+shift+v"), PasteShortcut::ctrlShiftV},
        {quoted("ctrl+shift+v"), PasteShortcut::ctrlShiftV},
        {plain("shift+insert"), PasteShortcut::shiftInsert},
    };
    for (const auto& c : cases) {
        const Config config = Decoder::config(
            withOverride({{"bundle_id", plain("Emacs")}, {"paste_shortcut", c.value}}));
        ASSERT_EQ(config.overrides.size(), 1u);
        EXPECT_EQ(config.overrides[0].pasteShortcut, c.expected) << rawValue(c.expected);
        // Choosing a paste shortcut does not imply a mode; that stays unset unless the file gives
        // one.
        EXPECT_EQ(config.overrides[0].mode, std::nullopt);
    }
    // Leaving the key out gives no value, whereas writing it with a null value is rejected in the
    // error table.
    EXPECT_EQ(Decoder::config(withOverride({{"bundle_id", plain("a")}})).overrides[0].pasteShortcut,
              std::nullopt);
}

TEST(Decoder, TriggerLimitsCountCharacters) {
    // Three emoji joined by two zero width joiners: 5 code points and 18 bytes in UTF-8. Repeated
    // 64 times that is 320 code points, which still passes because each family counts as one
    // character.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467"; // one character
    // The first three sit exactly on the limit of 64. The next two hold invisible characters that
    // Unicode does not class as controls, unlike U+0085, which the error table rejects.
    const std::string accepted[] = {
        repeated("a", 64),
        repeated(family, 64),
        repeated("e\u0301", 64),
        ";a\u2028b", // line separator: not a control character
        ";a\u200Db", // zero width joiner
        "; a",       // spaces are allowed
    };
    for (const std::string& trigger : accepted) {
        Config c = Decoder::config(withSnippets({snippet(trigger)}));
        ASSERT_EQ(c.snippets.size(), 1u);
        EXPECT_EQ(std::string(c.snippets[0].trigger), trigger);
    }
}

TEST(Decoder, ReplacementIsStoredAsGiven) {
    // Line breaks and tabs are forbidden in a trigger but allowed here. Decoding leaves "{{date}}"
    // unexpanded, and the # stays because comments are a matter for the text reader.
    const std::string replacements[] = {"", "{{date}}", "line\n\ttabbed\n", "a # not a comment"};
    for (const std::string& r : replacements) {
        Config c = Decoder::config(
            withSnippets({map({{"trigger", plain(";r")}, {"replace", quoted(r)}})}));
        ASSERT_EQ(c.snippets.size(), 1u);
        EXPECT_EQ(std::string(c.snippets[0].replace), r);
    }
}

TEST(Decoder, ErrorTextFormIsTheMessage) {
    // what() must give the bare message with no prefix, and two errors are equal when their
    // messages are, which lets tests compare them directly.
    ConfigError e("snippets[0].replace is required and must be text");
    EXPECT_STREQ(e.what(), "snippets[0].replace is required and must be text");
    EXPECT_EQ(e, ConfigError("snippets[0].replace is required and must be text"));
    EXPECT_NE(e, ConfigError("other"));
}

} // namespace
} // namespace Core
