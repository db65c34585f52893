/*
 * Checks the choice between typing a snippet as keystrokes and pasting it through the clipboard.
 * prepare() renders the snippet's template, takes the snippet's own mode or else the default, and
 * settles the final mode on the rendered text, by the same limits that mode() is tested for here.
 * mayType() is a separate question: whether a text can be typed into a terminal without a control
 * character acting there.
 */
#include "core/engine/injection_planner.h"

#include <gtest/gtest.h>

namespace Core {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in Core, the
// namespace of PreparedInjection. Inside the unnamed namespace below it would not be found, and a
// failed comparison would print raw bytes.
inline void PrintTo(const PreparedInjection& p, std::ostream* os) {
    *os << "{\"" << p.text << "\", " << rawValue(p.mode) << "}";
}

namespace {

using std::chrono::system_clock;

// Keys are kept only for printable ASCII, from space to "~", that fits the limit. A request for
// the clipboard is never turned into keys, however short the text.
TEST(InjectionPlanner, ModeDecision) {
    struct Case {
        std::string text;
        InjectionMode requested;
        std::int64_t limit;
        InjectionMode expected;
    };
    // 32 characters sit exactly on the limit and are still typed; one more makes 33 and moves the
    // text to the clipboard.
    const std::string ascii32(32, 'x');
    const Case cases[] = {
        {"hello", InjectionMode::keys, 32, InjectionMode::keys},
        {ascii32, InjectionMode::keys, 32, InjectionMode::keys},
        {ascii32 + "x", InjectionMode::keys, 32, InjectionMode::clipboard},
        {"a\tb", InjectionMode::keys, 32, InjectionMode::clipboard},
        {"a\nb", InjectionMode::keys, 32, InjectionMode::clipboard},
        {"caf\xC3\xA9", InjectionMode::keys, 32, InjectionMode::clipboard},
        {"\xE4\xB8\xAD", InjectionMode::keys, 32, InjectionMode::clipboard},
        {"\xF0\x9F\x98\x80", InjectionMode::keys, 32, InjectionMode::clipboard},
        {"\x7F", InjectionMode::keys, 32, InjectionMode::clipboard},
        {" ~", InjectionMode::keys, 32, InjectionMode::keys},
        {"a", InjectionMode::clipboard, 32, InjectionMode::clipboard},
        {"", InjectionMode::keys, 0, InjectionMode::keys},
        {"a", InjectionMode::keys, 0, InjectionMode::clipboard},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InjectionPlanner::mode(c.text, c.requested, c.limit), c.expected) << c.text;
}

// A typed line break in a terminal is Return: it runs the line.
TEST(InjectionPlanner, WhatMayBeTypedIntoATerminal) {
    // Control characters other than Tab are refused in a terminal, DEL (0x7F) included, while text
    // beyond ASCII passes. So this rule is looser than mode() about "中文" and about Tab.
    const struct {
        std::string_view text;
        bool intoTerminal;
        bool mayType;
    } cases[] = {
        {"ls -l", true, true},
        {"a\tb", true, true}, // Tab completes, it runs nothing
        {"中文 ✓ 😀", true, true},
        {"", true, true},
        {"ls\nrm -rf x", true, false},
        {"ls\r", true, false},
        {"\x03", true, false}, // Ctrl+C
        {"x\x7F", true, false},
        {"ls\nrm -rf x", false, true}, // a text field takes the line break as text
    };
    for (const auto& c : cases)
        EXPECT_EQ(InjectionPlanner::mayType(c.text, c.intoTerminal), c.mayType)
            << c.text << (c.intoTerminal ? " (terminal)" : "");
}

// Raw names match exactly: neither a capital letter nor a leading space is forgiven, and an
// unknown name gives nullopt instead of a default mode.
TEST(InjectionPlanner, RawValues) {
    EXPECT_EQ(injectionModeFromRaw("keys"), InjectionMode::keys);
    EXPECT_EQ(injectionModeFromRaw("clipboard"), InjectionMode::clipboard);
    EXPECT_EQ(injectionModeFromRaw("Keys"), std::nullopt);
    EXPECT_EQ(injectionModeFromRaw(" keys"), std::nullopt);
    EXPECT_EQ(rawValue(InjectionMode::keys), "keys");
    EXPECT_EQ(rawValue(InjectionMode::clipboard), "clipboard");
}

TEST(InjectionPlanner, PrepareDecidesOnTheRenderedText) {
    // 2024-03-05 14:07:00 UTC, a Tuesday.
    const system_clock::time_point now = system_clock::from_time_t(1709647620);
    struct Case {
        Snippet snippet;
        InjectionMode defaultMode;
        PreparedInjection expected;
    };
    // A mode set in the snippet wins over the default in both directions; nullopt leaves the
    // choice to the default. Either way, keys can still become the clipboard once the text is
    // rendered.
    const Case cases[] = {
        {{"t", "hi", std::nullopt}, InjectionMode::keys, {"hi", InjectionMode::keys}},
        {{"t", "hi", std::nullopt}, InjectionMode::clipboard, {"hi", InjectionMode::clipboard}},
        {{"t", "hi", InjectionMode::keys}, InjectionMode::clipboard, {"hi", InjectionMode::keys}},
        {{"t", "hi", InjectionMode::clipboard},
         InjectionMode::keys,
         {"hi", InjectionMode::clipboard}},
        {{"t", "{{date}}", InjectionMode::keys},
         InjectionMode::clipboard,
         {"2024-03-05", InjectionMode::keys}},
        // A weekday name in Chinese leaves ASCII, so the rendered text goes to the clipboard.
        {{"t", "{{date:EEEE}}", InjectionMode::keys},
         InjectionMode::keys,
         {"星期二", InjectionMode::clipboard}},
        // Within the limit as a template (25 characters), over it once rendered (33).
        {{"t", "{{datetime}} {{datetime}}", InjectionMode::keys},
         InjectionMode::keys,
         {"2024-03-05 14:07 2024-03-05 14:07", InjectionMode::clipboard}},
    };
    // The clock, time zone and locale are passed in, so the results do not depend on the machine.
    // The weekday row needs zh_TW: an English weekday name would stay ASCII and be typed.
    for (const Case& c : cases)
        EXPECT_EQ(InjectionPlanner::prepare(c.snippet, c.defaultMode, 32, now, "UTC", "zh_TW"),
                  c.expected)
            << c.snippet.replace;
}

TEST(PreparedInjection, ComparesTextByCanonicalEquivalence) {
    // The precomposed "é" and "e" followed by U+0301 differ in bytes but count as the same text.
    // The modes must still be equal, as the next check shows.
    EXPECT_EQ((PreparedInjection{"\xC3\xA9", InjectionMode::clipboard}),
              (PreparedInjection{"e\xCC\x81", InjectionMode::clipboard}));
    EXPECT_NE((PreparedInjection{"a", InjectionMode::clipboard}),
              (PreparedInjection{"a", InjectionMode::keys}));
}

} // namespace
} // namespace Core
