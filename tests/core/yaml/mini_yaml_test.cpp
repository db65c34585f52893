/*
 * Feeds small YAML texts to MiniYAML::parse and compares the result with a tree built by hand, or
 * with the line and message of the YAMLError it throws. Tables of good texts go through
 * expectTrees, tables of bad ones through expectErrors, which runs each case in English and in
 * traditional Chinese. The expected trees come from four short builders and one shared null value,
 * and show prints trees when a comparison fails. The current Language is state shared by the
 * parser's messages and the tests, so a test that changes it does so through LanguageScope, which
 * puts the old one back.
 */
#include "core/text/language.h"
#include "core/yaml/mini_yaml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Core {
namespace {

// The false flag marks text written without quotes. It takes part in equality, so plain("yes") and
// quoted("yes") are different values.
YAMLValue plain(std::string text) {
    return YAMLValue::scalar(std::move(text), false);
}
// Block scalars are expected as quoted too, so their text is never confused with a plain word such
// as null.
YAMLValue quoted(std::string text) {
    return YAMLValue::scalar(std::move(text), true);
}
YAMLValue seq(std::vector<YAMLValue> items) {
    return YAMLValue::sequence(std::move(items));
}
// Entries are given in source order, because two mappings with the same entries in another order
// are unequal.
YAMLValue map(std::vector<YAMLEntry> entries) {
    return YAMLValue::mapping(std::move(entries));
}
// Expected for a key or dash with nothing after it, and for an unquoted ~ or null.
const YAMLValue nil = YAMLValue::null();

// Readable failure output: the tree in the same JSON-like form as yaml-json.
std::string show(const YAMLValue& v) {
    // The Q or P prefix shows the quoted flag. Without it, two scalars that differ only in that
    // flag would print alike in a failed comparison. The text is not escaped, so a line feed in it
    // breaks the output line.
    if (const auto* s = v.asScalar()) return (s->quoted ? "Q\"" : "P\"") + s->text + "\"";
    if (const auto* items = v.array()) {
        std::string out = "[";
        for (const auto& item : *items)
            out += show(item) + ", ";
        // The separator after the last item stays: a list of plain a and b prints as [P"a", P"b",
        // ].
        return out + "]";
    }
    if (const auto* entries = v.entries()) {
        std::string out = "{";
        for (const auto& e : *entries)
            out += "\"" + e.key + "\": " + show(e.value) + ", ";
        return out + "}";
    }
    return "null";
}

// Sets the current language for the lifetime of the object. The destructor also runs when an
// exception or a failed ASSERT leaves the block, so later tests see the language they started
// with.
class LanguageScope {
public:
    // The initializer reads the old language before the body replaces it; in the other order the
    // destructor would restore the new one.
    explicit LanguageScope(Language language) : saved_(Language::current()) {
        Language::setCurrent(language);
    }
    ~LanguageScope() { Language::setCurrent(saved_); }

private:
    Language saved_;
};

struct TreeCase {
    const char* name;
    std::string text;
    YAMLValue expected;
};

// Each case has its own try block and uses non-fatal checks, so a wrong tree or an unexpected
// YAMLError fails that case and the loop goes on to the next.
void expectTrees(const std::vector<TreeCase>& cases) {
    for (const TreeCase& c : cases) {
        // All cases share the same check below, so the trace is what tells which row failed.
        SCOPED_TRACE(c.name);
        try {
            YAMLValue actual = MiniYAML::parse(c.text);
            EXPECT_EQ(actual, c.expected) << show(actual) << "\nexpected " << show(c.expected);
        } catch (const YAMLError& e) {
            ADD_FAILURE() << "unexpected error: line " << e.line() << ": " << e.message();
        }
    }
}

// A carriage return is dropped only directly before a line feed: "x\r\r\n" leaves "x\r", and a
// final "1\r" keeps it. A byte order mark is skipped only at the very start of the text. The byte
// strings are split before "a: 1" and "1" because a hex escape in C++ takes in every hex digit
// that follows, so "\xBFa" would be read as one escape.
TEST(MiniYAMLDocument, Trees) {
    expectTrees({
        {"empty text", "", nil},
        {"blank lines and comments", "\n   \n# note\n\t# tab-indented comment\n\t\n", nil},
        {"document marker only", "---", nil},
        {"marker and comment", "---\n# nothing\n", nil},
        {"marker before the first entry", "---\na: 1", map({{"a", plain("1")}})},
        {"comment before the marker", "# c\n---\na: 1", map({{"a", plain("1")}})},
        {"CR LF line ends", "a: 1\r\nb: 2\r\n", map({{"a", plain("1")}, {"b", plain("2")}})},
        {"lone CR is text", "a: x\ry\nb: 1\r", map({{"a", plain("x\ry")}, {"b", plain("1\r")}})},
        {"CR before CR LF", "a: x\r\r\nb: 1", map({{"a", plain("x\r")}, {"b", plain("1")}})},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "a: 1",
         map({{"a", plain("1")}})},
        {"byte order mark later is text",
         "a: \xEF\xBB\xBF"
         "1",
         map({{"a", plain("\xEF\xBB\xBF"
                          "1")}})},
        {"root indented", "  a: 1\n  b: 2", map({{"a", plain("1")}, {"b", plain("2")}})},
        {"root sequence", "- a\n- b", seq({plain("a"), plain("b")})},
        {"trailing blanks trimmed", "a: value   \nb: value\t",
         map({{"a", plain("value")}, {"b", plain("value")}})},
    });
}

// An item's mapping takes its column from its first key, not from the dash. In "- a: 1" the key
// stands at column 2, so b continues the mapping at column 2; with three spaces after the dash, it
// must stand at column 4. A list may start at the same column as the key that owns it, and then
// ends at the next line there without a dash. Only spaces are skipped after a dash, so "- \tx"
// keeps its tab in the text.
TEST(MiniYAMLStructure, Trees) {
    expectTrees({
        {"nested mapping", "settings:\n  enabled: true",
         map({{"settings", map({{"enabled", plain("true")}})}})},
        {"sequence at the key's column", "blacklist:\n- a\n- b",
         map({{"blacklist", seq({plain("a"), plain("b")})}})},
        {"indented sequence", "blacklist:\n  - a\n  - b",
         map({{"blacklist", seq({plain("a"), plain("b")})}})},
        {"mappings in a sequence", "snippets:\n  - trigger: x\n    replace: y\n  - trigger: z",
         map({{"snippets", seq({map({{"trigger", plain("x")}, {"replace", plain("y")}}),
                                map({{"trigger", plain("z")}})})}})},
        {"item mapping continues at the key's column", "- a: 1\n  b: 2",
         seq({map({{"a", plain("1")}, {"b", plain("2")}})})},
        {"extra spaces after the dash", "-   a: 1\n    b: 2",
         seq({map({{"a", plain("1")}, {"b", plain("2")}})})},
        {"nested sequence on its own line", "-\n  - x", seq({seq({plain("x")})})},
        {"dash alone then a sibling", "-\n- x", seq({nil, plain("x")})},
        {"dash with comment", "- # note\n- x", seq({nil, plain("x")})},
        {"item mapping with a nested value", "- a:\n    b: 1\n  c: 2",
         seq({map({{"a", map({{"b", plain("1")}})}, {"c", plain("2")}})})},
        {"item mapping with a same-column list", "- a:\n  - x\n  b: 1",
         seq({map({{"a", seq({plain("x")})}, {"b", plain("1")}})})},
        {"same-column list ends at the next key", "a:\n  b:\n  - x\n  c: 1",
         map({{"a", map({{"b", seq({plain("x")})}, {"c", plain("1")}})}})},
        {"key without value before a sibling", "a:\nb: 1", map({{"a", nil}, {"b", plain("1")}})},
        {"key without value at the end", "a:", map({{"a", nil}})},
        {"key with only a comment", "a: # note\nb: 1", map({{"a", nil}, {"b", plain("1")}})},
        {"comment value before nested block", "a: # note\n  b: 1",
         map({{"a", map({{"b", plain("1")}})}})},
        {"same keys in different mappings", "a:\n  k: 1\nb:\n  k: 2",
         map({{"a", map({{"k", plain("1")}})}, {"b", map({{"k", plain("2")}})}})},
        {"sequence item scalars", "- 12:30\n- 'q'\n- x # c\n- ~",
         seq({plain("12:30"), quoted("q"), plain("x"), nil})},
        {"dash then tab stays in the item", "- \tx", seq({plain("\tx")})},
        {"block scalar item", "- |\n  x\n- y", seq({quoted("x\n"), plain("y")})},
        {"blank and comment lines between entries", "a: 1\n\n   # c\n\nb: 2",
         map({{"a", plain("1")}, {"b", plain("2")}})},
        {"deeper lines then back", "a:\n  b:\n    c: 1\nd: 2",
         map({{"a", map({{"b", map({{"c", plain("1")}})}})}, {"d", plain("2")}})},
    });
}

// The first colon followed by a space, a tab or the line end closes a plain key. So "a:b: c" has
// the key "a:b", while "a: b: c" has the key "a" and the value "b: c". Spaces before that colon
// are removed but a tab is kept. A hash after a tab also stays in a key, although in a value it
// starts a comment.
TEST(MiniYAMLKeys, Trees) {
    expectTrees({
        {"plain key", "name: x", map({{"name", plain("x")}})},
        {"colon without space in value", "url: a:b", map({{"url", plain("a:b")}})},
        {"colon without space in key", "a:b: c", map({{"a:b", plain("c")}})},
        {"quoted key with spaces", "'my key' : x", map({{"my key", plain("x")}})},
        {"double-quoted key with escape", "\"a\\tb\": 1", map({{"a\tb", plain("1")}})},
        {"empty quoted key", "'': x", map({{"", plain("x")}})},
        {"tab after the colon", "a:\tx", map({{"a", plain("x")}})},
        {"trailing spaces of key removed", "a   : x", map({{"a", plain("x")}})},
        {"trailing tab of key kept", "a\t: x", map({{"a\t", plain("x")}})},
        {"key starting with a colon", ":a: x", map({{":a", plain("x")}})},
        {"hash in key without a space", "a#b: x", map({{"a#b", plain("x")}})},
        {"hash after a tab in key", "a\t#b: x", map({{"a\t#b", plain("x")}})},
        {"value with colon and space", "a: b: c", map({{"a", plain("b: c")}})},
    });
}

TEST(MiniYAMLScalars, Trees) {
    expectTrees({
        {"trailing comment", "a: hello world  # greeting", map({{"a", plain("hello world")}})},
        {"hash without space is text", "a: C#\nb: issue#12",
         map({{"a", plain("C#")}, {"b", plain("issue#12")}})},
        {"first comment wins", "a: a #b #c", map({{"a", plain("a")}})},
        {"comment after a tab", "a: x\t# y", map({{"a", plain("x")}})},
        {"null forms", "a: ~\nb: null\nc: null # none\nd:",
         map({{"a", nil}, {"b", nil}, {"c", nil}, {"d", nil}})},
        {"null look-alikes are text", "a: 'null'\nb: Null\nc: NULL\nd: \"~\"",
         map({{"a", quoted("null")},
              {"b", plain("Null")},
              {"c", plain("NULL")},
              {"d", quoted("~")}})},
        {"no type resolution", "a: yes\nb: 012\nc: 1.5",
         map({{"a", plain("yes")}, {"b", plain("012")}, {"c", plain("1.5")}})},
        {"plain may start with these", "a: -x\nb: ?x\nc: ,x\nd: ]x\ne: }x",
         map({{"a", plain("-x")},
              {"b", plain("?x")},
              {"c", plain(",x")},
              {"d", plain("]x")},
              {"e", plain("}x")}})},
        {"backslashes and quotes in plain", "a: C:\\dir \"x\" it's",
         map({{"a", plain("C:\\dir \"x\" it's")}})},
        {"doubled apostrophe", "a: 'it''s'", map({{"a", quoted("it's")}})},
        {"backslash in single quotes", "a: 'a\\n'", map({{"a", quoted("a\\n")}})},
        {"empty quotes", "a: ''\nb: \"\"", map({{"a", quoted("")}, {"b", quoted("")}})},
        {"comment right after quote", "a: 'x'# note\nb: \"y\"   # n",
         map({{"a", quoted("x")}, {"b", quoted("y")}})},
        {"characters kept inside double quotes", "a: \"\t# '\"", map({{"a", quoted("\t# '")}})},
        {"simple escapes", "a: \"\\n\\t\\r\\\"\\\\\\/\\ \"", map({{"a", quoted("\n\t\r\"\\/ ")}})},
        {"NUL escapes", "a: \"\\0\\u0000\\x00\"", map({{"a", quoted(std::string(3, '\0'))}})},
        {"hex escapes", "a: \"\\u00e9\\x41\\U0001F600\\u00E9\"",
         map({{"a", quoted("\xC3\xA9"
                           "A\xF0\x9F\x98\x80\xC3\xA9")}})},
        {"highest scalar", "a: \"\\U0010FFFF\"", map({{"a", quoted("\xF4\x8F\xBF\xBF")}})},
    });
}

// Without a suffix the text ends in one line feed even if the source has none; "-" removes it and
// "+" adds one for each trailing empty line. The end of the text after a final line feed counts as
// such a line, so "|+" over "  x\n" gives "x\n\n". Folding joins neighbouring lines with a space
// and turns n empty lines between them into n line feeds: two empty lines between x and y give
// "x\n\ny\n". Empty lines before the first text vanish when folded but are kept in a literal
// block.
TEST(MiniYAMLBlockScalars, Trees) {
    expectTrees({
        {"literal", "a: |\n  Hello\n  World", map({{"a", quoted("Hello\nWorld\n")}})},
        {"literal strip", "a: |-\n  Hello\n  World", map({{"a", quoted("Hello\nWorld")}})},
        {"folded", "a: >\n  one\n  two\n\n  three", map({{"a", quoted("one two\nthree\n")}})},
        {"folded strip", "a: >-\n  one\n  two", map({{"a", quoted("one two")}})},
        {"keep before a key", "a: |+\n  x\n\n\nb: 1",
         map({{"a", quoted("x\n\n\n")}, {"b", plain("1")}})},
        {"keep at end of text with final LF", "a: |+\n  x\n", map({{"a", quoted("x\n\n")}})},
        {"clip at end of text with final LF", "a: |\n  x\n", map({{"a", quoted("x\n")}})},
        {"folded keep", "a: >+\n  x\n  y\n\n", map({{"a", quoted("x y\n\n\n")}})},
        {"header then less-indented line", "a: |\nb: 1",
         map({{"a", quoted("")}, {"b", plain("1")}})},
        {"header at the end", "a: >", map({{"a", quoted("")}})},
        {"keep with only empty lines", "a: |+\n\n\nb: 1",
         map({{"a", quoted("\n\n")}, {"b", plain("1")}})},
        {"header comment", "a: | # literal\n  x", map({{"a", quoted("x\n")}})},
        {"header comment without space", "a: |-#c\n  x", map({{"a", quoted("x")}})},
        {"hash and trailing spaces are text", "a: |\n  # not a comment\n  a  ",
         map({{"a", quoted("# not a comment\na  \n")}})},
        {"extra indentation and tabs kept", "a: |\n  x\n    y\n  \tz",
         map({{"a", quoted("x\n  y\n\tz\n")}})},
        {"leading empty lines of literal", "a: |\n\n  x\n\n  y",
         map({{"a", quoted("\nx\n\ny\n")}})},
        {"leading empty lines of folded vanish", "a: >\n\n  x\n  y", map({{"a", quoted("x y\n")}})},
        {"folded keeps extra indentation", "a: >\n  x\n    y", map({{"a", quoted("x   y\n")}})},
        {"folded two empty lines", "a: >\n  x\n\n\n  y", map({{"a", quoted("x\n\ny\n")}})},
        {"whitespace-only lines are empty", "a: |\n  x\n      \n  y",
         map({{"a", quoted("x\n\ny\n")}})},
        {"block in nested mapping", "a:\n  b: |\n    x\n  c: 1",
         map({{"a", map({{"b", quoted("x\n")}, {"c", plain("1")}})}})},
        {"block in root-indented mapping", "  a: |\n   x\n  b: 1",
         map({{"a", quoted("x\n")}, {"b", plain("1")}})},
        {"block as sequence item", "- >\n x\n y\n- z", seq({quoted("x y\n"), plain("z")})},
    });
}

// Syntax characters count only when they form a whole character by themselves. A space followed by
// U+0301 is one cluster and not a space, so the second line of the first case has no indentation
// and its key begins with that cluster. In the single-quote case, \x27 is an apostrophe that
// carries the mark, so it neither closes the quote nor pairs up as a doubled apostrophe; the bare
// one after x closes it.
TEST(MiniYAMLCharacters, ClustersNotBytes) {
    const std::string acute = "\xCC\x81"; // U+0301 COMBINING ACUTE ACCENT
    expectTrees({
        {"space with combining mark is not indentation", "a: x\n " + acute + "b: 1",
         map({{"a", plain("x")}, {" " + acute + "b", plain("1")}})},
        {"hash with combining mark is not a comment", "a: x #" + acute + "y",
         map({{"a", plain("x #" + acute + "y")}})},
        {"comment line needs a bare hash", "#" + acute + "k: v",
         map({{"#" + acute + "k", plain("v")}})},
        {"backslash with combining mark is copied", "a: \"\\" + acute + "\"",
         map({{"a", quoted("\\" + acute)}})},
        {"quote with combining mark does not close", "a: '\x27" + acute + "x'",
         map({{"a", quoted("'" + acute + "x")}})},
        {"trailing space with mark is content", "a: x " + acute, map({{"a", plain("x " + acute)}})},
        {"non-ASCII keys and values", "觸發: 「你好」 # 註解", map({{"觸發", plain("「你好」")}})},
    });
}

TEST(MiniYAMLCharacters, NonAsciiLineAfterNonAsciiKeyKeepsValue) {
    // The key line and the value lines each carry their own cluster boundaries.
    YAMLValue v = MiniYAML::parse("鍵:\n  - 值一\n  - é: \"ü\"\n    ß: |\n      ✓ ok\n");
    // The key é stands at column 4, after two spaces, the dash and a space. ß starts at column 4
    // as well and therefore joins the same item, and the block text at column 6 belongs to ß.
    YAMLValue expected =
        map({{"鍵", seq({plain("值一"), map({{"é", quoted("ü")}, {"ß", quoted("✓ ok\n")}})})}});
    EXPECT_EQ(v, expected) << show(v);
}

// The number of replacement characters depends on the bytes: FF FE gives two and C0 AF gives two,
// but the cut-off sequence E2 82 gives one for both bytes. The line feed after a cut-off sequence
// still ends its line.
TEST(MiniYAMLCharacters, IllFormedUtf8BecomesReplacementCharacter) {
    const std::string fffd = "\xEF\xBF\xBD";
    expectTrees({
        {"stray bytes", "a: \xFF\xFE", map({{"a", plain(fffd + fffd)}})},
        {"truncated sequence before a line feed", "a: \xE2\x82\nb: 1",
         map({{"a", plain(fffd)}, {"b", plain("1")}})},
        {"in a key", "\xC3: 1", map({{fffd, plain("1")}})},
        {"in a quoted value", "a: \"\xC0\xAF\"", map({{"a", quoted(fffd + fffd)}})},
    });
    // Line numbers are those of the file.
    try {
        // Both FF keys turn into the same replacement character, so the second is a duplicate of
        // the first.
        MiniYAML::parse("a: \xE2\n\xFF: 1\n\xFF: 2");
        ADD_FAILURE() << "no error";
    } catch (const YAMLError& e) {
        EXPECT_EQ(e.line(), 3);
        // No LanguageScope is set here, so this check relies on English being the current language
        // when the test runs.
        EXPECT_EQ(e.message(), "Duplicate key \"" + fffd + "\"");
    }
}

// One bad text with the line its error must name and the full message in each language.
struct ErrorCase {
    const char* name;
    std::string text;
    // Counted from 1, with blank and comment lines included.
    std::int64_t line;
    std::string english;
    std::string chinese;
};

// The whole table runs once per language. The scope covers both the parse and the call of
// message(), so the check holds whichever of the two picks the wording.
void expectErrors(const std::vector<ErrorCase>& cases) {
    for (Language language : {Language::english, Language::traditionalChinese}) {
        LanguageScope scope(language);
        for (const ErrorCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " / " + std::string(language.tag()));
            try {
                YAMLValue v = MiniYAML::parse(c.text);
                // Reached only when parse accepts the text; printing the tree shows how it was
                // understood.
                ADD_FAILURE() << "no error; tree " << show(v);
            } catch (const YAMLError& e) {
                EXPECT_EQ(e.line(), c.line);
                EXPECT_EQ(e.message(), language == Language::english ? c.english : c.chinese);
            }
        }
    }
}

// The expected messages are spelled out here instead of being taken from the parser, so a change
// of wording there fails these tests and has to be repeated here in both languages.
const std::string kTab = "Indent with spaces, not tabs";
const std::string kTabZh = "縮排請用空白，不要用 Tab";
const std::string kIndent = "Indentation does not match the enclosing block";
const std::string kIndentZh = "縮排與上層不一致";
const std::string kNested =
    "Nested lists on one line are not supported; put the inner list on its own indented line";
const std::string kNestedZh = "不支援同一行的巢狀清單，請換行縮排";
// Expected when a quoted key has been read in full but no proper colon follows. Lines without
// quotes that lack a usable colon get the longer message below.
const std::string kShortKey = "Expected \"key:\"";
const std::string kShortKeyZh = "缺少「key:」";
const std::string kLongKey = "Expected \"key:\" (a space is required after the colon)";
const std::string kLongKeyZh = "缺少「key:」（冒號後需要空白）";
const std::string kAfterQuote = "Unexpected content after the closing quote";
const std::string kAfterQuoteZh = "引號結束後有多餘的內容";
const std::string kUnterminated = "Unterminated quote";
const std::string kUnterminatedZh = "引號沒有結束";
const std::string kUnderIndent =
    "Lines in a block scalar must be indented at least as much as the first line";
const std::string kUnderIndentZh = "區塊純量內的縮排不可少於第一行";

// The four builders from here on fix the line at 1, so the fault has to lie in the first line of
// the text. Here c is the character the value begins with, as the message repeats it.
ErrorCase syntax(const char* name, std::string text, const std::string& c) {
    return {name, std::move(text), 1,
            "Syntax starting with \"" + c + "\" is not supported; quote the value if it is text",
            "不支援以「" + c + "」開頭的語法；若是文字內容請加引號"};
}
// h is the header as the message repeats it, inner blanks included: "a: | x" reports "| x".
ErrorCase header(const char* name, std::string text, const std::string& h) {
    return {name, std::move(text), 1,
            "Block scalar header \"" + h + "\" is not supported; use |, |-, |+, >, >-, or >+",
            "區塊純量的「" + h + "」不支援；只支援 |、|-、|+、>、>-、>+"};
}
// c is the whole character after the backslash. For an n with a combining accent it includes the
// accent, and so does the message.
ErrorCase unsupportedEscape(const char* name, std::string text, const std::string& c) {
    return {name, std::move(text), 1, "Unsupported escape sequence \"\\" + c + "\"",
            "不支援的跳脫序列「\\" + c + "」"};
}
// c is only the escape letter x, u or U; the message leaves out the digits that were wrong or
// absent.
ErrorCase invalidEscape(const char* name, std::string text, const std::string& c) {
    return {name, std::move(text), 1, "Invalid \\" + c + " escape sequence",
            "無效的 \\" + c + " 跳脫序列"};
}

TEST(MiniYAMLErrors, LineScanning) {
    expectErrors({
        {"tab in indentation", "  \tkey: x", 1, kTab, kTabZh},
        {"tab-indented entry", "a: 1\n\tb: 2", 2, kTab, kTabZh},
        {"tab-indented item", "a:\n  - x\n\t- y", 3, kTab, kTabZh},
        {"lines counted with blanks and comments", "# c\n\n  \na: 1\na: 2", 5,
         "Duplicate key \"a\"", "重複的 key「a」"},
        {"byte order mark keeps line 1",
         "\xEF\xBB\xBF"
         "a: 1\na: 2",
         2, "Duplicate key \"a\"", "重複的 key「a」"},
        {"CR LF counted as one line end", "a: 1\r\n\r\na: 2\r\n", 3, "Duplicate key \"a\"",
         "重複的 key「a」"},
    });
}

// A line must return to the column of a block that is still open: after a key at column 0 and its
// child at column 4, column 2 matches neither. Keys are compared after decoding and by canonical
// equivalence, so é as one code point and as e plus an accent collide, and the message shows the
// later spelling. A dash followed by a tab is no item and is read as a key line, and "---" is
// accepted only before the content.
TEST(MiniYAMLErrors, Structure) {
    expectErrors({
        {"deeper after an inline value", "a: 1\n  b: 2", 2, kIndent, kIndentZh},
        {"deeper then shallower", "a:\n    b: 1\n  c: 2", 3, kIndent, kIndentZh},
        {"root indented then less", "  a: 1\nb: 2", 2, kIndent, kIndentZh},
        {"sequence after root mapping", "a: 1\n- x", 2, kIndent, kIndentZh},
        {"mapping after root sequence", "- x\na: 1", 2, kIndent, kIndentZh},
        {"item mapping off by one", "- a: 1\n b: 2", 2, kIndent, kIndentZh},
        {"deeper item", "- a\n  - b", 2, kIndent, kIndentZh},
        {"nested dash", "- - x", 1, kNested, kNestedZh},
        {"nested bare dash", "x:\n  - -", 2, kNested, kNestedZh},
        {"nested dash after spaces", "-    - x", 1, kNested, kNestedZh},
        {"duplicate key", "a: 1\na: 2", 2, "Duplicate key \"a\"", "重複的 key「a」"},
        {"duplicate across quoting", "'a': 1\n\"a\": 2\n", 2, "Duplicate key \"a\"",
         "重複的 key「a」"},
        {"duplicate under canonical equivalence", "caf\xC3\xA9: 1\ncafe\xCC\x81: 2", 2,
         "Duplicate key \"cafe\xCC\x81\"", "重複的 key「cafe\xCC\x81」"},
        {"duplicate in an item mapping", "- a: 1\n  a: 2", 2, "Duplicate key \"a\"",
         "重複的 key「a」"},
        {"scalar root", "hello", 1, kLongKey, kLongKeyZh},
        {"second document marker", "---\na: 1\n---", 3, kLongKey, kLongKeyZh},
        {"no space after colon", "key:value", 1, kLongKey, kLongKeyZh},
        {"empty key", ": x", 1, kLongKey, kLongKeyZh},
        {"spaces then colon", "   : x", 1, kLongKey, kLongKeyZh},
        {"comment before colon", "a #b: c", 1, kLongKey, kLongKeyZh},
        {"one character", "a", 1, kLongKey, kLongKeyZh},
        {"colon alone", ":", 1, kLongKey, kLongKeyZh},
        {"dash and tab is not an item", "a:\n  -\tx", 2, kLongKey, kLongKeyZh},
        {"colon with combining mark", "a:\xCC\x81 x", 1, kLongKey, kLongKeyZh},
        {"quoted key without colon", "'a' x", 1, kShortKey, kShortKeyZh},
        {"quoted key alone", "\"a\"", 1, kShortKey, kShortKeyZh},
        {"quoted key, colon not followed by space", "'a':b", 1, kShortKey, kShortKeyZh},
        {"quoted key, tab before colon", "'a'\t: b", 1, kShortKey, kShortKeyZh},
        {"unterminated quoted key", "'abc: 1", 1, kUnterminated, kUnterminatedZh},
        {"bad escape in key", "\"a\\q\": 1", 1, "Unsupported escape sequence \"\\q\"",
         "不支援的跳脫序列「\\q」"},
    });
}

// A quote has to close on its own line. In 'it'' the last two apostrophes are one escaped
// apostrophe, so nothing closes it, while in """ the second mark closes an empty string and the
// third is left over. An escape cut short by the end of the line is reported as invalid, not as an
// unterminated quote. The first text line of a block scalar sets its indentation: after x at
// column 4, a line at column 2 is still inside the block but too shallow, whereas one at the key's
// column ends the block.
TEST(MiniYAMLErrors, Scalars) {
    expectErrors({
        {"content after quote", "a: 'x' b", 1, kAfterQuote, kAfterQuoteZh},
        {"content after double quote", "a: \"x\"y", 1, kAfterQuote, kAfterQuoteZh},
        {"tripled quotes", "a: \"\"\"", 1, kAfterQuote, kAfterQuoteZh},
        syntax("flow sequence", "a: [1, 2]", "["),
        syntax("flow mapping", "a: {a: 1}", "{"),
        syntax("anchor", "a: &x 1", "&"),
        syntax("alias", "a: *x", "*"),
        syntax("tag", "a: !!str 1", "!"),
        syntax("directive", "a: %x", "%"),
        syntax("reserved at", "a: @x", "@"),
        syntax("reserved backquote", "a: `x`", "`"),
        syntax("flow item", "- [x]", "["),
        {"unterminated double", "a: \"abc", 1, kUnterminated, kUnterminatedZh},
        {"unterminated single", "a: 'abc", 1, kUnterminated, kUnterminatedZh},
        {"quote alone", "a: \"", 1, kUnterminated, kUnterminatedZh},
        {"ends in backslash", "a: \"abc\\", 1, kUnterminated, kUnterminatedZh},
        {"escaped closing quote", "a: \"abc\\\"", 1, kUnterminated, kUnterminatedZh},
        {"doubled apostrophe at the end", "a: 'it''", 1, kUnterminated, kUnterminatedZh},
        {"quote does not span lines", "a: \"x\n  y\"", 1, kUnterminated, kUnterminatedZh},
        {"unterminated item", "- 'abc", 1, kUnterminated, kUnterminatedZh},
        {"error names the value's line", "a: 1\nb: \"x", 2, kUnterminated, kUnterminatedZh},
        unsupportedEscape("unknown escape", "a: \"\\q\"", "q"),
        unsupportedEscape("escape letter with mark", "a: \"\\n\xCC\x81\"", "n\xCC\x81"),
        unsupportedEscape("item with bad escape", "- \"a\\q\": 1", "q"),
        invalidEscape("surrogate", "a: \"\\uD800\"", "u"),
        invalidEscape("short hex before quote", "a: \"\\x4\"", "x"),
        invalidEscape("short hex at end", "a: \"\\u00", "u"),
        invalidEscape("not hex", "a: \"\\u00g0\"", "u"),
        invalidEscape("beyond Unicode", "a: \"\\U00110000\"", "U"),
        invalidEscape("hex digit with mark",
                      "a: \"\\x4\xCC\x81"
                      "1\"",
                      "x"),
        header("indentation indicator", "a: |2\n  x", "|2"),
        header("other character", "a: >x", ">x"),
        header("doubled indicator", "a: |-+", "|-+"),
        header("text after spaces", "a: | x", "| x"),
        header("tab before comment", "a: |\t# c", "|\t# c"),
        header("item header", "- >2", ">2"),
        {"under-indented block line", "a: |\n    x\n  y", 3, kUnderIndent, kUnderIndentZh},
        {"under-indented after blank", "k: 1\na: >\n    x\n\n   y\nb: 2", 5, kUnderIndent,
         kUnderIndentZh},
    });
}

ErrorCase depthError(std::string text, std::int64_t line) {
    return {"too deep", std::move(text), line, "Nesting is too deep (more than 32 levels)",
            "巢狀層數過深（超過 32 層）"};
}

// Writes one mapping per line, each two columns deeper, so level n stands on line n. Three levels
// give "k:", "  k:" and "    k: v"; only the last has a value.
std::string nestedMappings(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += std::string(2 * i, ' ') + (i + 1 < levels ? "k:\n" : "k: v\n");
    return text;
}

// Writes one bare dash per line. The last dash holds null, which adds no level, so the number of
// lines equals the depth.
std::string nestedSequences(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += std::string(2 * i, ' ') + "-\n";
    return text;
}

// Counts the collections on the deepest path. Scalars and null count 0, so "k: v" has depth 1, and
// an empty collection would count 1 as well.
int depthOf(const YAMLValue& v) {
    int deepest = 0;
    if (const auto* items = v.array())
        for (const auto& item : *items)
            deepest = std::max(deepest, depthOf(item));
    else if (const auto* entries = v.entries())
        for (const auto& e : *entries)
            deepest = std::max(deepest, depthOf(e.value));
    else
        return 0;
    return deepest + 1;
}

TEST(MiniYAMLErrors, NestingLimit) {
    EXPECT_EQ(MiniYAML::maxDepth, 32);
    EXPECT_EQ(depthOf(MiniYAML::parse(nestedMappings(32))), 32);
    EXPECT_EQ(depthOf(MiniYAML::parse(nestedSequences(32))), 32);
    // "- a:" opens two collections on one line.
    std::string mixed;
    for (int i = 0; i < 16; ++i)
        mixed += std::string(4 * i, ' ') + "- a:\n";
    EXPECT_EQ(depthOf(MiniYAML::parse(mixed)), 32);
    std::string blankAfter = nestedMappings(33);
    blankAfter.insert(blankAfter.rfind("k: v"), "# note\n\n" + std::string(64, ' '));
    expectErrors({
        depthError(nestedMappings(33), 33),
        depthError(nestedSequences(33), 33),
        depthError(mixed + std::string(64, ' ') + "- x\n", 17),
        depthError(nestedMappings(1000), 33),
        depthError(blankAfter, 35),
    });
}

TEST(YAMLErrorDescription, PrefixFollowsLanguage) {
    {
        LanguageScope scope(Language::english);
        EXPECT_EQ(YAMLError(7, "Unterminated quote").description(), "Line 7: Unterminated quote");
    }
    {
        LanguageScope scope(Language::traditionalChinese);
        EXPECT_EQ(YAMLError(7, "引號沒有結束").description(), "第 7 行：引號沒有結束");
        EXPECT_EQ(YAMLError(12345, "x").description(), "第 12345 行：x");
    }
    EXPECT_EQ(YAMLError(3, "m"), YAMLError(3, "m"));
    EXPECT_FALSE(YAMLError(3, "m") == YAMLError(4, "m"));
}

// Asking a value for the wrong kind of content gives a null pointer and not an exception, so
// lookups can be tested step by step. The ASSERT checks stop the test before a null pointer would
// be followed.
TEST(YAMLValueAccessors, WrongCaseIsAbsent) {
    YAMLValue root = MiniYAML::parse("a: x\nb:\n  - 1\nc:\n  d: 'y'");
    ASSERT_NE(root["a"], nullptr);
    EXPECT_EQ(*root["a"]->string(), "x");
    EXPECT_EQ(root["a"]->array(), nullptr);
    EXPECT_EQ((*root["a"])["x"], nullptr);
    ASSERT_NE(root["b"]->array(), nullptr);
    // A list is not indexed by text: "1" finds nothing, though the list holds an item with that
    // very text.
    EXPECT_EQ((*root["b"])["1"], nullptr);
    EXPECT_EQ(root["b"]->string(), nullptr);
    EXPECT_EQ(*(*root["c"])["d"]->string(), "y");
    EXPECT_EQ(root["missing"], nullptr);
    EXPECT_EQ(YAMLValue::null()["a"], nullptr);
    EXPECT_EQ(YAMLValue::null().entries(), nullptr);
    ASSERT_NE(root.entries(), nullptr);
    EXPECT_EQ(root.entries()->size(), 3u);
    // The last two checks fix what equality means: the quoted flag and the order of entries both
    // count.
    EXPECT_NE(MiniYAML::parse("a: yes"), MiniYAML::parse("a: 'yes'"));
    EXPECT_NE(MiniYAML::parse("a: 1\nb: 2"), MiniYAML::parse("b: 2\na: 1"));
}

} // namespace
} // namespace Core
