/*
 * Checks that control characters are made visible before text reaches a terminal, while tab, line
 * feed and other characters pass through.
 */
#include "core/text/terminal_text.h"

#include <gtest/gtest.h>

namespace Core {
namespace {

TEST(TerminalText, EscapesControlCharactersOnly) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"中文", "中文"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a\tb\nc", "a\tb\nc"},
        {"a\r\n", "a\\u{D}\n"},
        {"\x1B[31m", "\\u{1B}[31m"},
        {std::string("\0", 1), "\\u{0}"},
        {"\x7F", "\\u{7F}"},
        {"\xC2\x85", "\\u{85}"},
        {"\xC2\x9B", "\\u{9B}"},
        {"\xE2\x80\x8B\xE2\x80\xAE", "\xE2\x80\x8B\xE2\x80\xAE"}, // Cf stays
        {"a\\b", "a\\b"},
        {"\xFF", "\xEF\xBF\xBD"}, // ill-formed bytes never reach the terminal raw
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerminalText::escape(c.input), c.expected) << c.input;
}

} // namespace
} // namespace Core
