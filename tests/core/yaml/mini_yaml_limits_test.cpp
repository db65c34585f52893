// Hostile input: every text ends in a tree or one error, quickly, whatever its shape.
#include "core/text/language.h"
#include "core/yaml/mini_yaml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace Core {
namespace {

constexpr std::size_t kMegabyte = 1 << 20;

// Appends whole pieces until at least the given number of bytes is reached, so the size is in
// bytes, not repetitions: repeat("- ", 60000) holds 30,000 dashes. A piece is never cut, so the
// result may run over by less than one piece. The piece must not be empty, or the loop would not
// end.
std::string repeat(std::string_view piece, std::size_t bytes) {
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes)
        out.append(piece);
    return out;
}

// After a success the line stays 0 and the message empty; after a failure the tree keeps its
// default value.
struct Outcome {
    bool failed = false;
    std::int64_t line = 0;
    std::string message;
    YAMLValue tree;
    double milliseconds = 0;
};

// Only YAMLError counts as a parse failure. Another exception type is not caught here and fails
// the calling test. The time covers the throw and the copying of the message as well, measured on
// a clock that never steps back.
Outcome run(const std::string& text) {
    Outcome outcome;
    auto start = std::chrono::steady_clock::now();
    try {
        outcome.tree = MiniYAML::parse(text);
    } catch (const YAMLError& e) {
        outcome.failed = true;
        outcome.line = e.line();
        outcome.message = e.message();
    }
    outcome.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

struct HostileCase {
    const char* name;
    std::string text;
    bool fails;
    std::int64_t line;         // when it fails
    std::string messagePrefix; // when it fails
};

// Each of these takes milliseconds in a release build (the 110,000-key mapping about 100). The
// bound leaves room for sanitizers and a busy machine; a quadratic path over a megabyte would
// take minutes.
#if defined(__SANITIZE_ADDRESS__)
#define VANTREL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__. The feature
// test is nested because a preprocessor without __has_feature could not parse it on the same line
// as defined().
#define VANTREL_SANITIZED 1
#endif
#endif
#ifdef VANTREL_SANITIZED
constexpr double kLimitMs = 10000;
#else
constexpr double kLimitMs = 2000;
#endif

TEST(MiniYAMLHostileInput, MegabyteInputsFinishQuickly) {
    // The expected prefixes below are the English messages, so the language has to be fixed first.
    Language::setCurrent(Language::english);
    std::string deepDashes;
    for (int i = 0; deepDashes.size() < kMegabyte; ++i)
        deepDashes += std::string(static_cast<std::size_t>(i % 1000) * 2, ' ') + "-\n";
    // The number makes the keys distinct, so the row measures many entries and not the handling of
    // a repeated key.
    std::string manyKeys;
    for (int i = 0; manyKeys.size() < kMegabyte; ++i)
        manyKeys += "k" + std::to_string(i) + ": v\n";
    std::string combining = "a: e" + repeat("\xCC\x81", kMegabyte);

    // After the opening one, 100,001 apostrophes leave 100,000, which pair up as 50,000 escaped
    // ones with none left to close the quote. A key's colon needs a space or the line end after
    // it, so a row of colons parses, but the same row followed by "a" has no usable colon.
    const std::vector<HostileCase> cases = {
        {"100,000 double quotes as a value", "a: " + std::string(100000, '"'), true, 1,
         "Unexpected content after the closing quote"},
        {"100,000 double quotes as the text", std::string(100000, '"'), true, 1,
         "Expected \"key:\""},
        {"100,000 apostrophes", "a: " + std::string(100000, '\''), false, 0, ""},
        {"100,001 apostrophes", "a: " + std::string(100001, '\''), true, 1, "Unterminated quote"},
        {"30,000 dashes on one line", repeat("- ", 60000) + "x", true, 1, "Nested lists"},
        {"30,000 dash items", repeat("-\n", 60000), false, 0, ""},
        {"dashes indented deeper and deeper", deepDashes, true, 33, "Nesting is too deep"},
        {"long key without colon", repeat("a", kMegabyte), true, 1, "Expected \"key:\" ("},
        {"long plain value", "a: " + repeat("x y", kMegabyte), false, 0, ""},
        {"long value of hashes", "a: " + repeat("x #", kMegabyte), false, 0, ""},
        {"long double-quoted escapes", "a: \"" + repeat("\\u00e9\\t", kMegabyte) + "\"", false, 0,
         ""},
        {"long key scan hits a comment", repeat("a", kMegabyte) + " #: x", true, 1,
         "Expected \"key:\" ("},
        {"colons without spaces", repeat(":", kMegabyte), false, 0, ""},
        {"colons then a letter", repeat(":", kMegabyte) + "a", true, 1, "Expected \"key:\" ("},
        {"one combining sequence", combining, false, 0, ""},
        {"line feeds only", std::string(kMegabyte, '\n'), false, 0, ""},
        {"CR LF only", repeat("\r\n", kMegabyte), false, 0, ""},
        {"lone CRs", "a: " + std::string(kMegabyte, '\r'), false, 0, ""},
        {"keep block of empty lines", "a: |+\n" + std::string(kMegabyte, '\n'), false, 0, ""},
        {"many keys", manyKeys, false, 0, ""},
        {"many comment lines", repeat("# comment\n", kMegabyte), false, 0, ""},
        {"tabs and spaces", repeat(" \t", kMegabyte), false, 0, ""},
        {"ill-formed bytes", "a: " + repeat("\xFF\xC3", kMegabyte), false, 0, ""},
        {"NUL bytes", "a: " + std::string(kMegabyte, '\0'), false, 0, ""},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = run(c.text);
        EXPECT_LT(o.milliseconds, kLimitMs);
        EXPECT_EQ(o.failed, c.fails) << o.line << ": " << o.message.substr(0, 200);
        // Line and message are compared only when a failure was both expected and seen; a mismatch
        // between the two has already been reported above.
        if (c.fails && o.failed) {
            EXPECT_EQ(o.line, c.line);
            // rfind with position 0 can match only at the start, so this is a prefix test that
            // does not search the rest of the message.
            EXPECT_EQ(o.message.rfind(c.messagePrefix, 0), 0u) << o.message.substr(0, 200);
        }
    }
}

TEST(MiniYAMLHostileInput, ResultsOfPathologicalTextsAreExact) {
    // 100,000 apostrophes: the opening one, 49,999 doubled ones and the closing one.
    YAMLValue v = MiniYAML::parse("a: " + std::string(100000, '\''));
    // ASSERT stops the test here, because the next line would dereference the null pointer.
    ASSERT_NE(v["a"], nullptr);
    EXPECT_EQ(*v["a"]->string(), std::string(49999, '\''));
    // 60,000 dash lines at column 0 are 60,000 null items.
    YAMLValue items = MiniYAML::parse(repeat("-\n", 120000));
    ASSERT_NE(items.array(), nullptr);
    EXPECT_EQ(items.array()->size(), 60000u);
    // Blank lines kept by "|+" are all counted, the empty line after the last line feed too.
    YAMLValue keep = MiniYAML::parse("a: |+\n" + std::string(1000, '\n'));
    // Compared inside EXPECT_TRUE, so a failure does not print a thousand line feeds.
    EXPECT_TRUE(*keep["a"]->string() == std::string(1001, '\n'));
}

TEST(MiniYAMLHostileInput, RandomBytesGiveTreeOrError) {
    // The fixed seed gives the same texts on each run, since the standard prescribes the output of
    // mt19937; a failing round can be repeated.
    std::mt19937 random(20261216);
    const std::string alphabet = "-: #'\"\\|>\n\n  \tabcux0{[&\r\xC3\xA9\xCC\x81\xFF";
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 200, ' ');
        // Bytes are drawn singly, so the two-byte characters in the alphabet often come out torn
        // apart and the texts include ill-formed UTF-8. Characters listed twice, such as the line
        // feed, are drawn more often.
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        try {
            YAMLValue v = MiniYAML::parse(text);
            // Whatever parses has a collection or nothing at its root, never a bare scalar, even
            // when the text is empty.
            EXPECT_FALSE(v.isScalar());
        } catch (const YAMLError& e) {
            EXPECT_GE(e.line(), 1);
            EXPECT_LE(e.line(),
                      static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n')) + 1);
            EXPECT_FALSE(e.message().empty());
        }
    }
}

} // namespace
} // namespace Core
