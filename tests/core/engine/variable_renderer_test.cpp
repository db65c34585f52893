/*
 * Checks the replacement of date and time placeholders in a template, for an instant, time zone
 * and locale given by the caller. render() replaces a {{...}} whose content dateFormat() can turn
 * into a date pattern and copies other text through unchanged, unknown placeholders included.
 * localeFromEnvironment() derives a locale name from three environment-style values.
 */
#include "core/engine/variable_renderer.h"

#include <gtest/gtest.h>

namespace Core {
namespace {

using std::chrono::system_clock;

// 2024-03-05 14:07:09 UTC, a Tuesday.
const system_clock::time_point kNow = system_clock::from_time_t(1709647629);

TEST(VariableRenderer, Templates) {
    struct Case {
        std::string input;
        std::string expected;
    };
    // A placeholder that is not understood stays in the output and does not stop the scan: "a
    // {{x}} {{date}} {{" still gets its date. Some literals are split in two because a hex escape
    // takes in as many hex digits as follow it, so "\x81" directly before "date" would swallow the
    // "da".
    const Case cases[] = {
        {"plain text", "plain text"},
        {"Today is {{date}}", "Today is 2024-03-05"},
        {"{{time}}", "14:07"},
        {"{{datetime}}", "2024-03-05 14:07"},
        {"{{ date }}", "2024-03-05"},
        {"{{\tdate\xE3\x80\x80}}", "2024-03-05"}, // tab and ideographic space trim
        {"{{date\n}}", "{{date\n}}"},
        {"{{DATE}}", "{{DATE}}"},
        {"{{today}}", "{{today}}"},
        {"{{date time}}", "{{date time}}"},
        {"{{}}", "{{}}"},
        {"{{date:}}", "{{date:}}"},
        {"{{date:   }}", "{{date:   }}"},
        {"{{date:yyyy}}", "2024"},
        {"{{date: EEEE }}", "Tuesday"},
        {"{{date: EEEE, d MMMM }}", "Tuesday, 5 March"},
        {"{{date:'at' HH:mm:ss}}", "at 14:07:09"},
        {"{{date", "{{date"},
        {"x {{date} y", "x {{date} y"},
        {"{{{date}}}", "{{{date}}}"},
        {"}} {{date}}", "}} 2024-03-05"},
        {"{{}}}", "{{}}}"},
        {"{{date}}{{time}}", "2024-03-0514:07"},
        {"a {{x}} {{date}} {{", "a {{x}} 2024-03-05 {{"},
        {"{{date:'{{'}}date}}", "{{date}}"}, // a formatted date is never scanned again
        // A combining acute (U+0301) makes the brace or colon before it another character.
        {"{{date}}\xCC\x81", "{{date}}\xCC\x81"},
        {"{{\xCC\x81"
         "date}}",
         "{{\xCC\x81"
         "date}}"},
        {"{{date:\xCC\x81yyyy}}", "{{date:\xCC\x81yyyy}}"},
        {"{{date}}\xCC\x81 {{time}}", "{{date}}\xCC\x81 {{time}}"},
        {"{{time}} {{date}}\xCC\x81", "14:07 {{date}}\xCC\x81"},
        {"{{date:yyyy}} x\xCC\x81", "2024 x\xCC\x81"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VariableRenderer::render(c.input, kNow, "UTC", "en_GB"), c.expected) << c.input;
}

TEST(VariableRenderer, TimeZoneAndLocaleAreTheCallers) {
    // 14:07 UTC is 22:07 in Taipei (UTC+8) and 09:07 in New York, which is still on winter time
    // (UTC-5) on 5 March.
    EXPECT_EQ(VariableRenderer::render("{{time}}", kNow, "Asia/Taipei", "en_US"), "22:07");
    EXPECT_EQ(VariableRenderer::render("{{time}}", kNow, "America/New_York", "en_US"), "09:07");
    EXPECT_EQ(VariableRenderer::render("{{date:EEEE}}", kNow, "UTC", "zh_TW"), "星期二");
    // A locale whose default calendar is not Gregorian still prints the Gregorian year.
    EXPECT_EQ(VariableRenderer::render("{{date:yyyy}}", kNow, "UTC", "th_TH"), "2024");
    EXPECT_EQ(VariableRenderer::render("{{date:yyyy}}", kNow, "UTC", "ja_JP@calendar=japanese"),
              "2024");
}

// The argument is the text between the braces. Spaces around a custom pattern are trimmed, names
// are case-sensitive, and nullopt marks content that is no date placeholder, such as a colon with
// no pattern after it.
TEST(VariableRenderer, DateFormatNames) {
    EXPECT_EQ(VariableRenderer::dateFormat("date"), "yyyy-MM-dd");
    EXPECT_EQ(VariableRenderer::dateFormat("time"), "HH:mm");
    EXPECT_EQ(VariableRenderer::dateFormat("datetime"), "yyyy-MM-dd HH:mm");
    EXPECT_EQ(VariableRenderer::dateFormat("date: d/M "), "d/M");
    EXPECT_EQ(VariableRenderer::dateFormat("date:"), std::nullopt);
    EXPECT_EQ(VariableRenderer::dateFormat("date:\xCC\x81yyyy"), std::nullopt);
    EXPECT_EQ(VariableRenderer::dateFormat("Date"), std::nullopt);
}

// The first value that is neither null nor empty wins, and its charset and modifier are cut off:
// "fr_FR.UTF-8@euro" becomes "fr_FR". "C", or no value at all, becomes "en_US_POSIX".
TEST(VariableRenderer, LocaleFromEnvironment) {
    EXPECT_EQ(VariableRenderer::localeFromEnvironment("zh_TW.UTF-8", "fr_FR", "en_US"), "zh_TW");
    EXPECT_EQ(VariableRenderer::localeFromEnvironment(nullptr, "fr_FR.UTF-8@euro", "en_US"),
              "fr_FR");
    EXPECT_EQ(VariableRenderer::localeFromEnvironment("", "", "de_DE"), "de_DE");
    EXPECT_EQ(VariableRenderer::localeFromEnvironment(nullptr, nullptr, "C.UTF-8"), "en_US_POSIX");
    EXPECT_EQ(VariableRenderer::localeFromEnvironment(nullptr, nullptr, nullptr), "en_US_POSIX");
}

} // namespace
} // namespace Core
