/*
 * Drives the expansion engine one input event at a time and checks which snippet fires, at which
 * event, and how many characters are to be deleted. Typed input is written as a list of strings,
 * which events() turns into events and run() feeds to the engine while collecting the matches. The
 * engine keeps recent characters between calls, so the outcome of an event depends on those before
 * it, and each table case starts with a new engine. Other tests cover the sharing and lifetime of
 * snippet text, its allocation, very large alphabets and agreement with a simple reference search
 * on random input.
 */
#include "core/engine/expansion_engine.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <memory_resource>
#include <random>

namespace Core {
namespace {

// Events written as strings: "<BS>" is a Backspace, "<RESET>" a reset, anything else one
// typed character.
std::vector<InputEvent> events(const std::vector<std::string>& typed) {
    // A string that is not a marker becomes a single character event even when it holds several
    // code points, such as "\r\n" or an "e" with a combining accent.
    std::vector<InputEvent> out;
    for (const std::string& t : typed) {
        if (t == "<BS>")
            out.push_back(InputEvent::backspace());
        else if (t == "<RESET>")
            out.push_back(InputEvent::reset());
        else
            out.push_back(InputEvent::character(t));
    }
    return out;
}

// Splits by byte and is therefore for ASCII. A multi-byte character would come apart into invalid
// pieces, so such cases list their strings by hand.
std::vector<std::string> chars(std::string_view ascii) {
    std::vector<std::string> out;
    for (char c : ascii)
        out.emplace_back(1, c);
    return out;
}

// Joins the lists in argument order, so runs from chars() can be mixed with markers such as
// "<BS>".
template <typename... Parts> std::vector<std::string> seq(const Parts&... parts) {
    std::vector<std::string> out;
    (out.insert(out.end(), parts.begin(), parts.end()), ...);
    return out;
}

struct Fired {
    // Markers count as events too: in ";dat", "<BS>", "te" the last letter is event 6, while
    // deleteCount is 5.
    std::size_t atEvent; // index into the typed events
    // Snippets in one case need different replacements, or a wrong choice between them, as with
    // two equal triggers, would go unnoticed.
    std::string replace; // identifies the snippet
    std::int64_t deleteCount;
    bool operator==(const Fired&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Fired.
void PrintTo(const Fired& f, std::ostream* os) {
    *os << "{at " << f.atEvent << ", " << f.replace << ", delete " << f.deleteCount << "}";
}

std::vector<Fired> run(ExpansionEngine& engine, const std::vector<std::string>& typed) {
    std::vector<Fired> fired;
    std::vector<InputEvent> evs = events(typed);
    // The replacement is copied into the result because the match itself ends with this loop step.
    for (std::size_t i = 0; i < evs.size(); ++i)
        if (auto m = engine.handle(evs[i]))
            fired.push_back({i, std::string(m->snippet().replace), m->deleteCount});
    return fired;
}

// Keeps the order of the pairs, which matters because the first of two equal triggers wins.
std::vector<Snippet> snippets(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::vector<Snippet> out;
    for (const auto& [trigger, replace] : pairs)
        out.push_back({trigger, replace, std::nullopt});
    return out;
}

// The same letter as two bytes and as three. Spelling out the bytes keeps an editor from
// normalising one form into the other.
const std::string kEAcute = "\xC3\xA9";       // é precomposed
const std::string kEDecomposed = "e\xCC\x81"; // e + U+0301

// A trigger fires on the event that completes it, even in the middle of a word. Among those ending
// there the longest wins, then the first in configuration order. A match empties the buffer: with
// "aa" and "aaa", typing "aaa" fires TWO at event 1 and leaves the third letter on its own.
TEST(ExpansionEngine, Scenarios) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> snippets;
        std::vector<std::string> typed;
        std::vector<Fired> expected;
    };
    // In the Backspace cases, ";dat" and one Backspace leave ";da", so "te" completes ";date". Two
    // Backspaces leave ";d", and "te" then makes ";dte", which matches nothing. deleteCount is in
    // characters and independent of encoding: "café" gives 4 whether the last letter is typed
    // precomposed or decomposed.
    const std::vector<Case> cases = {
        {"no snippets", {}, chars(";date"), {}},
        {"only empty triggers", {{"", "x"}}, chars("abc"), {}},
        {"plain trigger", {{";date", "D"}}, chars(";date"), {{4, "D", 5}}},
        {"no word boundary", {{";date", "D"}}, chars("x;date"), {{5, "D", 5}}},
        {"prefix shadows the longer trigger",
         {{";date", "LONG"}, {";d", "SHORT"}},
         chars(";date"),
         {{1, "SHORT", 2}}},
        {"longest suffix wins",
         {{"date", "SHORT"}, {";date", "LONG"}},
         chars(";date"),
         {{4, "LONG", 5}}},
        {"shorter suffix still fires alone",
         {{"date", "SHORT"}, {";date", "LONG"}},
         chars("xdate"),
         {{4, "SHORT", 4}}},
        {"first in configuration order wins",
         {{"ab", "FIRST"}, {"ab", "SECOND"}},
         chars("abab"),
         {{1, "FIRST", 2}, {3, "FIRST", 2}}},
        {"buffer slides at capacity", {{"abc", "X"}}, chars("xxabc"), {{4, "X", 3}}},
        {"backspace erases the newest character",
         {{";date", "D"}},
         seq(chars(";dat"), std::vector<std::string>{"<BS>"}, chars("te")),
         {{6, "D", 5}}},
        {"backspace then wrong letter",
         {{";date", "D"}},
         seq(chars(";dat"), std::vector<std::string>{"<BS>", "<BS>"}, chars("te")),
         {}},
        // A character no trigger holds breaks the run too, but Backspace takes it away again;
        // after a line break or a tab the characters before it are gone for good.
        {"return breaks a trigger",
         {{";date", "D"}},
         seq(chars(";da"), std::vector<std::string>{"\r", "<BS>"}, chars("te")),
         {}},
        {"tab breaks a trigger",
         {{";date", "D"}},
         seq(chars(";da"), std::vector<std::string>{"\t", "<BS>"}, chars("te")),
         {}},
        {"CR LF is one line break",
         {{"ab", "X"}},
         std::vector<std::string>{"a", "\r\n", "<BS>", "b"},
         {}},
        {"U+2028 is a line break",
         {{"ab", "X"}},
         std::vector<std::string>{"a", "\xE2\x80\xA8", "<BS>", "b"},
         {}},
        {"an unknown character is taken back by Backspace",
         {{"ab", "X"}},
         std::vector<std::string>{"a", "z", "<BS>", "b"},
         {{3, "X", 2}}},
        {"a trigger holding a tab never fires", {{"a\tb", "X"}}, chars("a\tb"), {}},
        {"reset forgets", {{"ab", "X"}}, std::vector<std::string>{"a", "<RESET>", "b"}, {}},
        {"backspace and reset on an empty buffer",
         {{"ab", "X"}},
         std::vector<std::string>{"<BS>", "<RESET>", "<BS>", "a", "b"},
         {{4, "X", 2}}},
        {"a match empties the buffer",
         {{"aa", "TWO"}, {"aaa", "THREE"}},
         chars("aaa"),
         {{1, "TWO", 2}}},
        {"a match empties the buffer, next starts fresh",
         {{"aa", "TWO"}},
         chars("aaaa"),
         {{1, "TWO", 2}, {3, "TWO", 2}}},
        {"precomposed trigger, decomposed typing",
         {{"caf" + kEAcute, "X"}},
         std::vector<std::string>{"c", "a", "f", kEDecomposed},
         {{3, "X", 4}}},
        {"decomposed trigger, precomposed typing",
         {{"caf" + kEDecomposed, "X"}},
         std::vector<std::string>{"c", "a", "f", kEAcute},
         {{3, "X", 4}}},
        {"case is significant", {{";date", "D"}}, chars(";DATE"), {}},
        {"width is significant", {{"A", "X"}}, std::vector<std::string>{"\xEF\xBC\xA1"}, {}},
        {"length in characters, not bytes",
         {{"中文", "X"}},
         std::vector<std::string>{"中", "文"},
         {{1, "X", 2}}},
        {"emoji with modifier is one character",
         {{";\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "X"}},
         std::vector<std::string>{";", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
         {{1, "X", 2}}},
        {"unknown characters break the run", {{"ab", "X"}}, chars("azb"), {}},
    };
    for (const Case& c : cases) {
        ExpansionEngine engine(snippets(c.snippets));
        EXPECT_EQ(run(engine, c.typed), c.expected) << c.name;
    }
}

TEST(ExpansionEngine, CapacityIsTheLongestTriggerInCharacters) {
    EXPECT_EQ(ExpansionEngine().capacity(), 0);
    EXPECT_EQ(ExpansionEngine(snippets({{"", "x"}})).capacity(), 0);
    // "中文字" is 3 characters but 9 bytes in UTF-8, so a count of bytes would show here.
    EXPECT_EQ(ExpansionEngine(snippets({{"ab", "x"}, {"中文字", "y"}, {"a", "z"}})).capacity(), 3);
}

TEST(ExpansionEngine, MatchCarriesTheWholeSnippet) {
    ExpansionEngine engine({Snippet{";sig", "Regards", InjectionMode::keys}});
    std::optional<Match> m;
    // m is overwritten at each event, so what remains is the result of the last one. A match that
    // came too early would be replaced and the assertion below would fail.
    for (char c : std::string(";sig"))
        m = engine.handle(InputEvent::character(std::string(1, c)));
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, Match(4, Snippet{";sig", "Regards", InjectionMode::keys}));
}

// A match copies no text: it shares the engine's snippet, and keeps it alive after the engine
// and the list it was built from are gone (a reload replaces both under an expansion).
TEST(ExpansionEngine, MatchesShareTheEngineSnippets) {
    const std::string longer = "a replacement longer than any string kept in place";
    auto list = std::make_shared<const std::vector<Snippet>>(snippets({{"ab", longer}}));
    // The list is moved in, so the test keeps no reference of its own. Once the engine is gone,
    // the two matches are what can still hold the text.
    auto engine = std::make_unique<ExpansionEngine>(std::move(list));
    // Both letters are typed on each call because a match empties the buffer.
    const auto fire = [&] {
        engine->handle(InputEvent::character("a"));
        return engine->handle(InputEvent::character("b"));
    };
    const std::optional<Match> first = fire();
    const std::optional<Match> second = fire();
    ASSERT_TRUE(first && second);
    // Compares addresses, since equal copies would pass a comparison of values.
    EXPECT_EQ(&first->snippet(), &second->snippet());
    engine.reset();
    EXPECT_EQ(std::string(first->snippet().replace), longer);
}

// Every allocation from the default memory resource while an engine is built.
class CountingResource : public std::pmr::memory_resource {
public:
    // Counts calls, not bytes, and does not go down when memory is given back.
    std::size_t allocations = 0;

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        ++allocations;
        // Has to name the new/delete resource directly. This object is itself the default resource
        // while the engine is built, so asking the default one would recurse without end.
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        // Equal to itself alone, so memory from this resource is not taken as something another
        // one may free.
        return this == &other;
    }
};

// The snippets' text lives in one block, however many snippets there are: a reload then
// frees it whole instead of leaving the heap full of small holes.
TEST(ExpansionEngine, KeepsTheSnippetTextInOneBlock) {
    // Filled before the counting resource is installed, so the list's own allocations are not
    // counted. The strings are long so that small-string storage cannot hide an allocation per
    // snippet.
    std::vector<Snippet> list;
    for (int i = 0; i < 1000; ++i)
        list.emplace_back(";trigger longer than in place " + std::to_string(i),
                          "a replacement longer than in place " + std::to_string(i));
    CountingResource counting;
    // The default resource is process-wide and `counting` is a local object, so the previous one
    // is put back as soon as the engine is built, before any check.
    std::pmr::memory_resource* const previous = std::pmr::set_default_resource(&counting);
    // Declared after `counting`, which therefore outlives it. The optional lets the engine be
    // built inside the counted stretch and destroyed at a chosen point.
    std::optional<ExpansionEngine> engine;
    engine.emplace(list);
    std::pmr::set_default_resource(previous);
    // One allocation per snippet would already give 1000.
    EXPECT_LE(counting.allocations, 2u);
    engine.reset(); // gives the block back through `counting`, still alive
}

// More distinct characters than 16 bits can number: the tables keep them apart.
TEST(ExpansionEngine, TriggersOverTensOfThousandsOfCharacters) {
    std::vector<std::string> characters;
    // Writes the three-byte and four-byte UTF-8 forms, so it must not be given characters below
    // 0x800, which need shorter ones. The ranges below start at 0x4E00, which becomes E4 B8 80.
    const auto utf8 = [](char32_t c) {
        std::string out;
        if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        }
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
        return out;
    };
    for (const auto& [first, last] :
         {std::pair<char32_t, char32_t>{0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0x20000, 0x2A6DF}})
        for (char32_t c = first; c <= last; ++c)
            characters.push_back(utf8(c));
    // The ranges hold 20992 + 11172 + 42720 = 74884 characters, more than the 65536 values of 16
    // bits.
    ASSERT_GT(characters.size(), 70000u);
    std::vector<Snippet> list;
    // Steps by two, so each character belongs to one trigger. The snippet starting at index i is
    // named after i, which the checks below rely on.
    for (std::size_t i = 0; i + 1 < characters.size(); i += 2)
        list.push_back({";" + characters[i] + characters[i + 1] + "x", std::to_string(i), {}});
    ExpansionEngine engine(list);
    for (const std::size_t i : {std::size_t{0}, std::size_t{40000}, characters.size() - 3}) {
        // Rounds down to the first character of a pair. The last sample is 74884 - 3 = 74881,
        // giving 74880, so at + 2 is still inside the list.
        const std::size_t at = i - i % 2;
        // The same last characters after another trigger's middle do not match.
        engine.handle(InputEvent::character(";"));
        engine.handle(InputEvent::character(characters[at + 2]));
        engine.handle(InputEvent::character(characters[at + 1]));
        EXPECT_FALSE(engine.handle(InputEvent::character("x"))) << at;
        // No reset is needed after the failed attempt: a match is decided by the newest
        // characters, and the next four spell a whole trigger.
        engine.handle(InputEvent::character(";"));
        engine.handle(InputEvent::character(characters[at]));
        engine.handle(InputEvent::character(characters[at + 1]));
        const std::optional<Match> m = engine.handle(InputEvent::character("x"));
        ASSERT_TRUE(m) << at;
        EXPECT_EQ(std::string(m->snippet().replace), std::to_string(at));
    }
}

TEST(ExpansionEngine, CopiesKeepTheirOwnBuffer) {
    ExpansionEngine a(snippets({{"abc", "X"}}));
    a.handle(InputEvent::character("a"));
    a.handle(InputEvent::character("b"));
    // Copied with "ab" already typed. The reset of `a` must not reach the copy, which still needs
    // just "c" to fire.
    ExpansionEngine b = a;
    a.handle(InputEvent::reset());
    EXPECT_FALSE(a.handle(InputEvent::character("c")));
    EXPECT_TRUE(b.handle(InputEvent::character("c")));
}

TEST(ExpansionEngine, AgreesWithTheLinearWalkOnRandomInput) {
    // The longest-first walk over every snippet is the reference behaviour. Longer triggers
    // share long runs that no other trigger branches from, and typing leaves them halfway.
    for (const int longest : {3, 9}) {
        // Seeded anew for each length, so either half can be repeated without the other.
        std::mt19937 rng(7);
        // Few letters make triggers contain and overlap each other often.
        const std::string alphabet = "ab;c";
        for (int round = 0; round < 200; ++round) {
            std::vector<Snippet> list;
            const int count = 1 + static_cast<int>(rng() % 8);
            for (int i = 0; i < count; ++i) {
                std::string t;
                // Ranges from 0 to longest, so empty triggers occur. The reference leaves them out
                // below, and the engine has to ignore them as well.
                const int len = static_cast<int>(rng() % static_cast<unsigned>(longest + 1));
                for (int k = 0; k < len; ++k)
                    t += alphabet[rng() % alphabet.size()];
                list.push_back({t, "r" + std::to_string(i), std::nullopt});
            }
            std::vector<std::pair<std::string, std::size_t>> sorted; // trigger, index
            for (std::size_t i = 0; i < list.size(); ++i)
                if (!list[i].trigger.empty()) sorted.emplace_back(list[i].trigger, i);
            // Longest first, so the first hit in the walk is the longest. The sort must be stable
            // to keep configuration order among equal lengths, where the earlier of two equal
            // triggers wins.
            std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) {
                return x.first.size() > y.first.size();
            });
            // Bytes and characters are the same here because the alphabet is ASCII.
            const std::size_t capacity = sorted.empty() ? 0 : sorted.front().first.size();

            ExpansionEngine engine(list);
            // The reference's own copy of what the engine should remember. It must go through the
            // same steps, or later results would differ for the wrong reason.
            std::string buffer;
            for (int step = 0; step < 60; ++step) {
                const unsigned pick = rng() % 10;
                std::optional<Match> got;
                std::optional<std::size_t> want;
                if (pick == 0) {
                    got = engine.handle(InputEvent::backspace());
                    // Does nothing on an empty buffer. want stays empty on this path, so a
                    // Backspace that fires anything fails the check.
                    if (!buffer.empty()) buffer.pop_back();
                } else {
                    const char c = alphabet[rng() % alphabet.size()];
                    got = engine.handle(InputEvent::character(std::string(1, c)));
                    if (capacity > 0) {
                        // Drops the oldest character at capacity, and Backspace does not bring it
                        // back: with capacity 3, "abcb" is kept as "bcb", and one Backspace leaves
                        // "bc".
                        if (buffer.size() == capacity) buffer.erase(0, 1);
                        buffer += c;
                        for (const auto& [trigger, index] : sorted) {
                            // The length check comes first because the unsigned subtraction after
                            // it would wrap around for a trigger longer than the buffer.
                            if (buffer.size() >= trigger.size() &&
                                buffer.compare(buffer.size() - trigger.size(), trigger.size(),
                                               trigger) == 0) {
                                want = index;
                                // Cleared as the engine does after a match, so no character counts
                                // towards two expansions.
                                buffer.clear();
                                break;
                            }
                        }
                    }
                }
                // Fatal, because *want is read next and the two buffers would no longer agree in
                // later steps.
                ASSERT_EQ(got.has_value(), want.has_value())
                    << "longest " << longest << " round " << round << " step " << step;
                if (got) {
                    // Replacements are numbered by index, so this also tells apart snippets that
                    // have the same trigger.
                    EXPECT_EQ(got->snippet(), list[*want]);
                    EXPECT_EQ(got->deleteCount,
                              static_cast<std::int64_t>(list[*want].trigger.size()));
                }
            }
        }
    }
}

} // namespace
} // namespace Core
