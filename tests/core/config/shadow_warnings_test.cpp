/*
 * Checks the warnings given for a snippet trigger that cannot fire because another one fires while
 * it is still being typed. The tests build a snippets list with the YAML builders, decode it and
 * compare the warnings as whole strings and in order. A table of small cases fixes the rules, and
 * a randomised test compares the decoder with a slow search that states the same rules directly.
 * The texts made by warning() are the English ones, so those comparisons hold while English is the
 * current language.
 */
#include "core/config/decoder.h"
#include "core/text/grapheme.h"
#include "core/text/normalization.h"
#include "tests/core/config/yaml_builders.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace Core {
namespace {

using namespace TestYAML;

// Returns all warnings of the decode, unfiltered, so a warning of some other kind would also break
// the comparison.
std::vector<std::string> warningsFor(const std::vector<std::string>& triggers) {
    std::vector<YAMLValue> items;
    for (const std::string& t : triggers)
        items.push_back(snippet(t));
    return Decoder::config(map({{"snippets", seq(std::move(items))}})).warnings;
}

// The second name is the part of the shadowed trigger as it is written there. Its bytes can differ
// from the snippet that fires, when one spelling is precomposed and the other decomposed.
std::string warning(const std::string& trigger, const std::string& other) {
    return "Trigger \"" + trigger + "\" is always pre-empted by \"" + other +
           "\" and will never match";
}

// A trigger is shadowed when another one occurs in it and ends before its last character. The
// earliest end decides, then the longest text: in ";date", both ";da" and "da" end at the third
// character, so ";da" is named. One that ends at the last character, as "date" does in ";date",
// completes on the same keystroke and shadows nothing.
TEST(ShadowWarnings, NameTheTriggerThatFiresFirst) {
    const std::string e = "\u00e9";       // precomposed
    const std::string eAcute = "e\u0301"; // decomposed
    const std::string man = "\U0001F468";
    // Zero-width joiners make the three emoji one grapheme, so a trigger of the man alone must not
    // be found inside it.
    const std::string family = man + "\u200D\U0001F469\u200D\U0001F467";
    struct Case {
        const char* name;
        std::vector<std::string> triggers;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"prefix", {";d", ";date"}, {warning(";date", ";d")}},
        {"prefix listed later", {";date", ";d"}, {warning(";date", ";d")}},
        {"suffix does not shadow", {"date", ";date"}, {}},
        {"ending at the last character does not shadow", {"te", ";date"}, {}},
        {"inside", {"at", ";date"}, {warning(";date", "at")}},
        {"longest among the same end", {";da", "da", ";date"}, {warning(";date", ";da")}},
        {"earliest end wins", {"d", ";da", ";date"}, {warning(";da", "d"), warning(";date", "d")}},
        {"one character never shadowed", {"a"}, {}},
        {"repeated character", {"a", "aa"}, {warning("aa", "a")}},
        {"one warning per trigger",
         {"a", "b", "ab", "abc"},
         {warning("ab", "a"), warning("abc", "a")}},
        {"middle of the trigger", {"bc", "abcd"}, {warning("abcd", "bc")}},
        {"no overlap", {";mail", ";date", ";now", ";sig"}, {}},
        {"none", {}, {}},
        {"canonical equivalence, shown as written in the shadowed trigger",
         {";" + e, ";" + eAcute + "a"},
         {warning(";" + eAcute + "a", ";" + eAcute)}},
        {"canonical equivalence the other way",
         {";" + eAcute, ";" + e + "a"},
         {warning(";" + e + "a", ";" + e)}},
        {"half a character is no match", {"e", ";" + eAcute + "x"}, {}},
        {"a joined emoji is one character", {man, family + "x"}, {}},
        {"a whole emoji is", {family, "x" + family + "x"}, {warning("x" + family + "x", family)}},
        {"long inner trigger",
         {"klmnopqrstuvw", "abcdefghijklmnopqrstuvwxyz"},
         {warning("abcdefghijklmnopqrstuvwxyz", "klmnopqrstuvw")}},
        {"long inner trigger ending at the last character",
         {"nopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyz"},
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(warningsFor(c.triggers), c.expected) << c.name;
}

TEST(ShadowWarnings, ChineseMessage) {
    // Has to be in force before the decode, because the decoder returns finished message strings.
    LanguageScope scope(Language::traditionalChinese);
    EXPECT_EQ(warningsFor({";d", ";date"}),
              std::vector<std::string>{"觸發詞「;date」會被「;d」搶先展開，永遠不會命中"});
}

// The search as first written down: every candidate normalised and compared on its own.
std::vector<std::string> naiveWarnings(const std::vector<std::string>& triggers) {
    std::vector<std::string> out;
    for (const std::string& t : triggers) {
        // Working on graphemes keeps a candidate from starting or ending inside a character, so
        // "e" is not found in a decomposed "é".
        std::vector<std::string_view> chars = splitGraphemes(t);
        bool found = false;
        // k is the exclusive end of the candidate and stops before the full length, so a trigger
        // does not report itself or a match at its last character. Rising k finds the earliest end
        // first, and rising j the longest candidate for that end. For ";date" with ";da" and "da",
        // k = 3 and j = 0 give ";da" before j = 1 is tried.
        for (std::size_t k = 1; k < chars.size() && !found; ++k)
            for (std::size_t j = 0; j < k && !found; ++j) {
                std::string candidate;
                for (std::size_t i = j; i < k; ++i)
                    candidate += chars[i];
                for (const std::string& s : triggers)
                    if (canonicallyEqual(s, candidate)) {
                        // Records the candidate and not s, because the message quotes the shadowed
                        // trigger's own spelling. Setting found also ends both outer loops, which
                        // leaves one warning per trigger.
                        out.push_back(warning(t, candidate));
                        found = true;
                        break;
                    }
            }
    }
    return out;
}

TEST(ShadowWarnings, AgreesWithTheNaiveSearch) {
    struct Round {
        std::vector<std::string> alphabet;
        int maxCount;
        int maxLength;
    };
    // Short mixed-script triggers, then long ones over few letters, which get past every
    // cheap filter of the search.
    const Round rounds[] = {
        {{"a", "b", ";", "\u00e9", "e\u0301", "e", "\u4e2d", "\U0001F44D\U0001F3FD"}, 12, 6},
        {{"a", "b"}, 30, 40},
        {{"ab", "\u00e9", "e\u0301"}, 20, 24},
    };
    // A fixed seed repeats the same triggers on each run. Plain remainders are used because the
    // standard fixes the output of mt19937 but not that of its distributions.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        const Round& r = rounds[round % std::size(rounds)];
        const std::vector<std::string>& alphabet = r.alphabet;
        std::vector<std::string> triggers;
        std::set<std::string> seen;
        int count = 1 + static_cast<int>(random() % r.maxCount);
        // Draws again until there are enough distinct triggers, so each alphabet must offer more
        // than maxCount of them. Two letters already give 2 + 4 + 8 + 16 = 30 strings up to length
        // 4.
        while (static_cast<int>(triggers.size()) < count) {
            std::string t;
            int length = 1 + static_cast<int>(random() % r.maxLength);
            for (int i = 0; i < length; ++i)
                t += alphabet[random() % alphabet.size()];
            // Compared in NFC, so no two triggers of a round are canonically equal, a case
            // naiveWarnings does not treat specially.
            if (seen.insert(toNFC(t)).second) triggers.push_back(t);
        }
        ASSERT_EQ(warningsFor(triggers), naiveWarnings(triggers))
            << ::testing::PrintToString(triggers);
    }
}

} // namespace
} // namespace Core
