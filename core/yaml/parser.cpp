/*
 * Parses a small subset of YAML by recursive descent over lines. The cursor holds one scanned
 * line: scanCurrent fills it, peek skips blank and comment lines, and consume moves on.
 * parseMapping and parseSequence loop over the lines at their own indent, pass deeper ones to
 * nested calls, and leave a shallower line unread for their caller. Scalars are read from a
 * CharView of the line, except block scalars, which take raw lines from the cursor. Errors leave
 * through fail, which throws; the try functions return a Failure instead.
 */
#include "core/yaml/parser.h"

#include "core/text/language.h"
#include "core/text/normalization.h"
#include "core/text/utf8.h"
#include "core/yaml/line_clusters.h"
#include "core/yaml/yaml_error.h"

#include <algorithm>
#include <unordered_set>

namespace Core::MiniYAML {

namespace {

constexpr std::size_t npos = std::string_view::npos;

std::string indentationMessage() {
    return localized("Indentation does not match the enclosing block", "縮排與上層不一致");
}

// The colon must end the text or stand before a blank: "a: b" and "a:" have a key colon, "a:b" has
// none.
bool isKeyColon(const CharView& chars, std::size_t i) {
    return chars.is(i, ':') && (i + 1 == chars.size() || chars.isBlank(i + 1));
}

// Takes one whole cluster, so a digit that carries a combining mark is longer than one byte and
// gives -1.
int hexValue(std::string_view c) {
    if (c.size() != 1) return -1;
    char h = c[0];
    if (h >= '0' && h <= '9') return h - '0';
    if (h >= 'a' && h <= 'f') return h - 'a' + 10;
    if (h >= 'A' && h <= 'F') return h - 'A' + 10;
    return -1;
}

} // namespace

Parser::Parser(std::string_view text) {
    // Ill-formed bytes become U+FFFD: every text in the tree and in a message is then valid
    // UTF-8, and no line feed is ever swallowed, so line numbers stay those of the file.
    if (!isValidUtf8(text)) {
        // The repaired copy is kept in the parser because text_ and the views of its lines point
        // into it.
        owned_ = toValidUtf8(text);
        text = owned_;
    }
    // A byte order mark would otherwise become part of the first key.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    text_ = text;
}

// ---- Cursor ---------------------------------------------------------------------------

bool Parser::scanCurrent() {
    if (finished_) return false;
    // A scanned line stays in current_ until consume, including changes made to it; parseSequence
    // relies on this when it rewrites the line.
    if (currentScanned_) return true;
    std::size_t lf = text_.find('\n', nextBegin_);
    std::size_t end = lf == npos ? text_.size() : lf;
    // A CR LF pair ends a line like a lone LF; a CR anywhere else is text.
    if (lf != npos && end > nextBegin_ && text_[end - 1] == '\r') --end;
    // npos marks the last line. A text that ends in a line feed still has one empty line after it.
    afterCurrent_ = lf == npos ? npos : lf + 1;

    Line line;
    line.rawBegin = nextBegin_;
    line.rawSize = end - nextBegin_;
    line.number = index_ + 1;
    std::string_view r = raw(line);
    line.ascii = isAscii(r);

    // Indent counts the spaces before the first tab: two spaces, a tab and a space give indent 2.
    bool sawTab = false;
    if (line.ascii) {
        std::size_t i = 0;
        for (; i < r.size() && (r[i] == ' ' || r[i] == '\t'); ++i) {
            if (r[i] == '\t')
                sawTab = true;
            else if (!sawTab)
                ++line.indent;
        }
        std::size_t j = r.size();
        while (j > i && (r[j - 1] == ' ' || r[j - 1] == '\t'))
            --j;
        // Both ends are byte offsets into the raw line, in this branch and the next. For a blank
        // line they are equal.
        line.contentBegin = i;
        line.contentEnd = j;
        line.startsWithHash = j > i && r[i] == '#';
    } else {
        lineClusterBoundaries(r, scanBounds_);
        // Records which line the boundaries belong to, so that contentChars can take them over
        // instead of computing them again.
        scanBoundsLine_ = line.number;
        const std::vector<std::size_t>& b = scanBounds_;
        std::size_t n = b.size() - 1;
        // Tests for a cluster of exactly one byte, so a space carrying a combining mark is
        // content, not indentation.
        auto single = [&](std::size_t k, char c) { return b[k + 1] - b[k] == 1 && r[b[k]] == c; };
        auto blank = [&](std::size_t k) { return single(k, ' ') || single(k, '\t'); };
        std::size_t k = 0;
        for (; k < n && blank(k); ++k) {
            if (single(k, '\t'))
                sawTab = true;
            else if (!sawTab)
                ++line.indent;
        }
        std::size_t m = n;
        while (m > k && blank(m - 1))
            --m;
        line.contentBegin = b[k];
        line.contentEnd = b[m];
        line.startsWithHash = m > k && single(k, '#');
    }
    // Tabs on a blank line do not matter. The flag is not an error by itself: peek rejects the
    // line, while parseBlockScalar reads it as text.
    line.tabIndented = sawTab && !line.contentEmpty();
    current_ = line;
    currentScanned_ = true;
    return true;
}

void Parser::consume() {
    // afterCurrent_ is known only once the line has been scanned. At the end of the text this does
    // nothing.
    if (!scanCurrent()) return;
    ++index_;
    currentScanned_ = false;
    if (afterCurrent_ == npos)
        finished_ = true;
    else
        nextBegin_ = afterCurrent_;
}

// Returns the next line with content without consuming it, or null at the end. The pointer is to
// current_, which the next scan overwrites, so callers copy what they need before they consume.
const Line* Parser::peek() {
    while (scanCurrent()) {
        // Comment lines are skipped before the tab check, so a tab before '#' is accepted.
        if (current_.contentEmpty() || current_.startsWithHash) {
            consume();
            continue;
        }
        if (current_.tabIndented)
            fail(current_.number,
                 localized("Indent with spaces, not tabs", "縮排請用空白，不要用 Tab"));
        return &current_;
    }
    return nullptr;
}

// Reads on to the end of the text and so gives up the cursor's place; it serves only an error
// about to be thrown.
std::int64_t Parser::lastLineNumber() {
    while (scanCurrent())
        consume();
    return index_;
}

// The view for a non-ASCII line points into charBounds_ and holds until this is called for another
// such line. Scanning writes to scanBounds_ instead, so a view survives consume and the scan of
// the next line.
CharView Parser::contentChars(const Line& line) {
    std::string_view r = raw(line);
    if (line.ascii) return CharView(r, nullptr, line.contentBegin, line.contentEnd);
    if (charBoundsLine_ != line.number) {
        if (scanBoundsLine_ == line.number) {
            charBounds_.swap(scanBounds_);
            // After the swap scanBounds_ holds boundaries of some earlier line; 0 matches no line
            // number.
            scanBoundsLine_ = 0;
        } else {
            lineClusterBoundaries(r, charBounds_);
        }
        charBoundsLine_ = line.number;
    }
    // Turns a byte offset into a cluster index. Content offsets always lie on a boundary, so the
    // search finds them exactly.
    auto index = [&](std::size_t offset) {
        return static_cast<std::size_t>(
            std::lower_bound(charBounds_.begin(), charBounds_.end(), offset) - charBounds_.begin());
    };
    return CharView(r, charBounds_.data(), index(line.contentBegin), index(line.contentEnd));
}

// A dash alone or a dash before a space opens an item; "-5" and "---" do not.
bool Parser::isSequenceLine(CharView content) {
    return content.startsWith('-') && (content.size() == 1 || content.is(1, ' '));
}

// ---- Structure ------------------------------------------------------------------------

YAMLValue Parser::parseDocument() {
    const Line* line = peek();
    // One "---" line before the content is allowed. A later one is read like any other line and
    // fails as a missing key.
    if (line != nullptr && contentChars(*line).text() == "---") consume();
    line = peek();
    if (line == nullptr) return YAMLValue::null();
    // The first line sets the root's indent, so a document indented as a whole is accepted.
    std::int64_t indent = line->indent;
    YAMLValue root =
        isSequenceLine(contentChars(*line)) ? parseSequence(indent) : parseMapping(indent);
    // The root stops at a shallower line, or at one of the other collection kind at its own
    // indent. Nothing above it can take such a line, so it is an error.
    if (const Line* left = peek()) fail(left->number, indentationMessage());
    return root;
}

void Parser::enterCollection() {
    // The limit also bounds the recursion of the parser: the 32nd level is accepted and the 33rd
    // fails. Each successful call is paired with leaveCollection.
    if (++depth_ <= maxDepth) return;
    const Line* line = peek();
    std::string depth = std::to_string(maxDepth);
    fail(line != nullptr ? line->number : lastLineNumber(),
         localized("Nesting is too deep (more than " + depth + " levels)",
                   "巢狀層數過深（超過 " + depth + " 層）"));
}

YAMLValue Parser::parseMapping(std::int64_t indent) {
    enterCollection();
    YAMLValue::Mapping entries;
    // Canonically equivalent spellings of a key are the same key.
    std::unordered_set<std::string> seen;
    while (const Line* line = peek()) {
        // A shallower line belongs to an enclosing collection and stays unread.
        if (line->indent < indent) break;
        if (line->indent > indent) fail(line->number, indentationMessage());
        CharView content = contentChars(*line);
        // A dash at the mapping's own indent is not a key; the caller decides whether it is an
        // item of its list or an error.
        if (isSequenceLine(content)) break;
        std::int64_t number = line->number;
        KeySplit split = splitKey(content, number);
        // Keys are compared in NFC, but the entry and the message keep the spelling of the text.
        if (!seen.insert(toNFC(split.key)).second)
            fail(number, localized("Duplicate key \"" + split.key + "\"",
                                   "重複的 key「" + split.key + "」"));
        // The key's line must be gone before the value is parsed, since a nested value starts at
        // the next peek. split.rest stays usable because it views text_, not current_.
        consume();
        YAMLValue value = parseValue(split.rest, indent, true, number);
        entries.push_back(YAMLEntry{std::move(split.key), std::move(value)});
    }
    leaveCollection();
    return YAMLValue::mapping(std::move(entries));
}

YAMLValue Parser::parseValue(CharView rest, std::int64_t parentIndent, bool allowSameIndentSequence,
                             std::int64_t lineNumber) {
    // With nothing but a comment after the colon, the value is on the following lines or is null.
    if (rest.empty() || rest.startsWith('#'))
        return parseNested(parentIndent, allowSameIndentSequence);
    if (rest.startsWith('|') || rest.startsWith('>'))
        return parseBlockScalar(rest, parentIndent, lineNumber);
    return parseInlineScalar(rest, lineNumber);
}

YAMLValue Parser::parseNested(std::int64_t parentIndent, bool allowSameIndentSequence) {
    const Line* next = peek();
    if (next == nullptr) return YAMLValue::null();
    std::int64_t indent = next->indent;
    bool sequence = isSequenceLine(contentChars(*next));
    // Deeper lines form the value, and the first of them sets the indent of the new collection.
    if (indent > parentIndent) return sequence ? parseSequence(indent) : parseMapping(indent);
    // A key may have its list at its own indent, as in "a:" followed by "- x". parseSequence
    // passes false, because there a dash at the same indent is the next item.
    if (allowSameIndentSequence && indent == parentIndent && sequence) return parseSequence(indent);
    // The line is not part of this value and stays for the caller.
    return YAMLValue::null();
}

YAMLValue Parser::parseSequence(std::int64_t indent) {
    enterCollection();
    YAMLValue::Sequence items;
    while (const Line* line = peek()) {
        if (line->indent < indent) break;
        if (line->indent > indent) fail(line->number, indentationMessage());
        CharView content = contentChars(*line);
        if (!isSequenceLine(content)) break;
        // q becomes the width of the dash and the spaces after it: 2 for "- a", 4 for "-   a".
        std::size_t q = 1;
        while (q < content.size() && content.is(q, ' '))
            ++q;
        CharView item = content.from(q);
        std::int64_t number = line->number;
        if (isSequenceLine(item))
            fail(number, localized("Nested lists on one line are not supported; put the inner "
                                   "list on its own indented line",
                                   "不支援同一行的巢狀清單，請換行縮排"));
        KeySplit split;
        // Here the split is only a probe. A fault means the item is no mapping and is dropped; a
        // broken quote is then reported by parseInlineScalar.
        if (trySplitKey(item, split).fault == Fault::none) {
            // The item is a mapping whose first key stands after the dash: read this line
            // again as that mapping's first line, at the column of the key.
            current_.indent = indent + static_cast<std::int64_t>(q);
            current_.contentBegin = item.byteOffset(0);
            // The line is still marked as scanned, so peek in parseMapping returns it as altered.
            // For "- a: 1" at indent 0 the mapping gets indent 2, and a following "b: 2" indented
            // by two spaces joins it.
            items.push_back(parseMapping(current_.indent));
            continue;
        }
        consume();
        if (!item.empty() && !item.startsWith('#')) {
            if (item.startsWith('|') || item.startsWith('>'))
                items.push_back(parseBlockScalar(item, indent, number));
            else
                items.push_back(parseInlineScalar(item, number));
        } else {
            // A bare dash takes its value from deeper lines, or is null.
            items.push_back(parseNested(indent, false));
        }
    }
    leaveCollection();
    return YAMLValue::sequence(std::move(items));
}

// The form for places where a key is required: a fault becomes an error at the given line.
Parser::KeySplit Parser::splitKey(CharView chars, std::int64_t lineNumber) {
    KeySplit split;
    Failure failure = trySplitKey(chars, split);
    if (failure.fault != Fault::none) fail(lineNumber, failure);
    return split;
}

// Fills `out` with the key and the text after the colon, or returns the fault without throwing.
// `out` is meaningful only when the fault is none.
Parser::Failure Parser::trySplitKey(CharView c, KeySplit& out) {
    if (c.empty()) return {Fault::shortKey, {}};
    std::size_t colon = npos;
    if (c.startsWith('"') || c.startsWith('\'')) {
        Quoted quoted;
        Failure failure = tryParseQuoted(c, quoted);
        if (failure.fault != Fault::none) return failure;
        std::size_t i = quoted.end;
        while (i < c.size() && c.is(i, ' '))
            ++i;
        if (i >= c.size() || !isKeyColon(c, i)) return {Fault::shortKey, {}};
        // Colons inside the quotes were passed over, so this is the first one that can end the
        // key.
        colon = i;
        out.key = std::move(quoted.text);
    } else {
        if (c.startsWith('#') || (c.size() == 1 && !c.is(0, ':'))) return {Fault::longKey, {}};
        if (isKeyColon(c, 0)) {
            colon = 0;
        } else {
            for (std::size_t i = 1; i < c.size(); ++i) {
                if (c.is(i, '#') && c.is(i - 1, ' ')) return {Fault::longKey, {}};
                if (isKeyColon(c, i)) {
                    colon = i;
                    break;
                }
            }
        }
        if (colon == npos) return {Fault::longKey, {}};
        // Spaces before the colon are not part of the key: "a : b" has key "a".
        std::size_t keyEnd = colon;
        while (keyEnd > 0 && c.is(keyEnd - 1, ' '))
            --keyEnd;
        // A colon with no text before it is no key.
        if (keyEnd == 0) return {Fault::longKey, {}};
        out.key.assign(c.text(0, keyEnd));
    }
    std::size_t restBegin = colon + 1;
    while (restBegin < c.size() && c.isBlank(restBegin))
        ++restBegin;
    out.rest = c.from(restBegin);
    return {};
}

// ---- Scalars --------------------------------------------------------------------------

std::string_view Parser::stripTrailingComment(CharView chars) {
    std::size_t end = chars.size();
    // '#' opens a comment only after a blank: "a#b" stays whole, "a #b" becomes "a". A leading '#'
    // is not tested, since callers sort that case out first.
    for (std::size_t k = 1; k < chars.size(); ++k) {
        if (chars.is(k, '#') && chars.isBlank(k - 1)) {
            end = k;
            break;
        }
    }
    while (end > 0 && chars.isBlank(end - 1))
        --end;
    return chars.text(0, end);
}

YAMLValue Parser::parseInlineScalar(CharView chars, std::int64_t lineNumber) {
    if (chars.empty()) return YAMLValue::null();
    if (chars.startsWith('"') || chars.startsWith('\'')) {
        Quoted quoted = parseQuoted(chars, lineNumber);
        std::size_t i = quoted.end;
        while (i < chars.size() && chars.isBlank(i))
            ++i;
        // After the closing quote, only blanks and a comment may follow.
        if (i < chars.size() && !chars.is(i, '#'))
            fail(lineNumber,
                 localized("Unexpected content after the closing quote", "引號結束後有多餘的內容"));
        // The flag true marks text that was quoted, so a quoted "null" stays text while a plain
        // one becomes null below.
        return YAMLValue::scalar(std::move(quoted.text), true);
    }
    // These characters open YAML constructs that this parser does not read; refusing them keeps
    // such input from passing as plain text.
    for (char reserved : std::string_view("[{&*!%@`")) {
        if (chars.is(0, reserved)) {
            std::string c(1, reserved);
            fail(lineNumber, localized("Syntax starting with \"" + c +
                                           "\" is not supported; quote the value if it is text",
                                       "不支援以「" + c + "」開頭的語法；若是文字內容請加引號"));
        }
    }
    std::string_view plain = stripTrailingComment(chars);
    if (plain == "~" || plain == "null") return YAMLValue::null();
    // Numbers and words such as "true" are not converted here; they stay text with the flag false.
    return YAMLValue::scalar(std::string(plain), false);
}

Parser::Quoted Parser::parseQuoted(CharView chars, std::int64_t lineNumber) {
    Quoted quoted;
    Failure failure = tryParseQuoted(chars, quoted);
    if (failure.fault != Fault::none) fail(lineNumber, failure);
    return quoted;
}

// The first character must be a quote, and any other than the double one is treated as single. On
// success out.end is the index just after the closing quote. Ordinary characters are copied in
// runs, from `run` up to the next quote or escape.
Parser::Failure Parser::tryParseQuoted(CharView c, Quoted& out) {
    std::string& text = out.text;
    text.clear();
    const bool doubleQuoted = c.is(0, '"');
    const char quote = doubleQuoted ? '"' : '\'';
    std::size_t run = 1; // start of the ordinary characters not yet copied
    std::size_t i = 1;
    while (i < c.size()) {
        if (c.is(i, quote)) {
            text.append(c.text(run, i));
            // In single quotes a doubled quote stands for one: 'it''s' gives it's.
            if (!doubleQuoted && i + 1 < c.size() && c.is(i + 1, '\'')) {
                text.push_back('\'');
                i += 2;
                run = i;
                continue;
            }
            out.end = i + 1;
            return {};
        }
        if (!doubleQuoted || !c.is(i, '\\')) {
            ++i;
            continue;
        }
        // Copy what precedes the backslash first, to keep the text in order.
        text.append(c.text(run, i));
        if (i + 1 >= c.size()) return {Fault::unterminated, {}};
        std::string_view e = c.at(i + 1);
        // A cluster longer than one byte cannot be an escape letter; 0x7F matches no case and
        // leads to the default.
        char selector = e.size() == 1 ? e[0] : '\x7f';
        std::size_t digits = 0;
        switch (selector) {
        case 'n':
            text.push_back('\n');
            break;
        case 't':
            text.push_back('\t');
            break;
        case 'r':
            text.push_back('\r');
            break;
        case '0':
            text.push_back('\0');
            break;
        case '"':
            text.push_back('"');
            break;
        case '\\':
            text.push_back('\\');
            break;
        case '/':
            text.push_back('/');
            break;
        case ' ':
            text.push_back(' ');
            break;
        case 'x':
            digits = 2;
            break;
        case 'u':
            digits = 4;
            break;
        case 'U':
            digits = 8;
            break;
        default:
            return {Fault::unsupportedEscape, e};
        }
        i += 2;
        if (digits > 0) {
            // i is at most c.size() here, since the escape letter was found to exist, so the
            // subtraction cannot wrap.
            if (c.size() - i < digits) return {Fault::invalidEscape, e};
            std::uint64_t value = 0;
            for (std::size_t k = 0; k < digits; ++k) {
                int h = hexValue(c.at(i + k));
                if (h < 0) return {Fault::invalidEscape, e};
                value = value * 16 + static_cast<std::uint64_t>(h);
            }
            if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                return {Fault::invalidEscape, e};
            appendScalar(text, static_cast<char32_t>(value));
            i += digits;
        }
        // The next run starts after the escape, so "a\x41b" gives aAb.
        run = i;
    }
    return {Fault::unterminated, {}};
}

YAMLValue Parser::parseBlockScalar(CharView header, std::int64_t parentIndent,
                                   std::int64_t lineNumber) {
    enum class Chomp { clip, strip, keep };
    const bool folded = header.is(0, '>');
    Chomp chomp = Chomp::clip;
    std::size_t i = 1;
    // One optional sign sets what happens to the line ends after the last text line. After it only
    // spaces and a comment may follow, so an indentation digit is refused below.
    if (i < header.size() && header.is(i, '-')) {
        chomp = Chomp::strip;
        ++i;
    } else if (i < header.size() && header.is(i, '+')) {
        chomp = Chomp::keep;
        ++i;
    }
    while (i < header.size() && header.is(i, ' '))
        ++i;
    if (i < header.size() && !header.is(i, '#')) {
        std::string h(header.text());
        fail(lineNumber, localized("Block scalar header \"" + h +
                                       "\" is not supported; use |, |-, |+, >, >-, or >+",
                                   "區塊純量的「" + h + "」不支援；只支援 |、|-、|+、>、>-、>+"));
    }

    // Lines are joined as they are read; only the count of empty lines not yet placed is
    // kept, so a block of many blank lines costs no memory beyond its result.
    std::string text;
    std::size_t pendingEmpty = 0;
    bool anyText = false;
    // Stays -1 until the first line with text sets the block's indent.
    std::int64_t blockIndent = -1;
    // Uses scanCurrent rather than peek, because blank lines count here and lines starting with
    // '#' are text.
    while (scanCurrent()) {
        const Line& line = current_;
        if (line.contentEmpty()) {
            ++pendingEmpty;
            consume();
            continue;
        }
        // A line no deeper than the parent ends the block and stays unread for the caller.
        if (line.indent <= parentIndent) break;
        if (blockIndent < 0)
            blockIndent = line.indent;
        else if (line.indent < blockIndent)
            fail(line.number, localized("Lines in a block scalar must be indented at least as "
                                        "much as the first line",
                                        "區塊純量內的縮排不可少於第一行"));
        // The first blockIndent characters are all spaces, one byte each.
        std::string_view piece = raw(line).substr(static_cast<std::size_t>(blockIndent));
        if (folded) {
            // Folding joins neighbouring lines with a space and turns n empty lines between them
            // into n line feeds: "a", "b" gives "a b", and "a", "", "b" gives "a\nb".
            if (anyText) {
                if (pendingEmpty == 0)
                    text.push_back(' ');
                else
                    text.append(pendingEmpty, '\n');
            }
        } else {
            // The extra line feed ends the previous text line: "a", "", "b" gives "a\n\nb". Before
            // the first text there is no such line to end.
            text.append(anyText ? pendingEmpty + 1 : pendingEmpty, '\n');
        }
        text.append(piece);
        anyText = true;
        pendingEmpty = 0;
        consume();
    }
    switch (chomp) {
    // Empty lines at the end were only counted, never written, so strip has nothing to remove.
    case Chomp::strip:
        break;
    case Chomp::clip:
        // One line feed, however many empty lines followed; a block without text stays empty.
        if (anyText) text.push_back('\n');
        break;
    case Chomp::keep:
        text.append(pendingEmpty + (anyText ? 1 : 0), '\n');
        break;
    }
    // Marked like quoted text, so a block that holds just "null" is not null.
    return YAMLValue::scalar(std::move(text), true);
}

// ---- Errors ---------------------------------------------------------------------------

void Parser::fail(std::int64_t lineNumber, std::string message) {
    throw YAMLError(lineNumber, std::move(message));
}

void Parser::fail(std::int64_t lineNumber, Failure failure) {
    // The character is a view into the parsed line; the message needs its own copy.
    std::string c(failure.character);
    switch (failure.fault) {
    case Fault::shortKey:
        // Each of these calls throws, so no case runs into the next.
        fail(lineNumber, localized("Expected \"key:\"", "缺少「key:」"));
    case Fault::longKey:
        fail(lineNumber, localized("Expected \"key:\" (a space is required after the colon)",
                                   "缺少「key:」（冒號後需要空白）"));
    case Fault::unterminated:
        fail(lineNumber, localized("Unterminated quote", "引號沒有結束"));
    case Fault::unsupportedEscape:
        fail(lineNumber, localized("Unsupported escape sequence \"\\" + c + "\"",
                                   "不支援的跳脫序列「\\" + c + "」"));
    case Fault::invalidEscape:
        fail(lineNumber,
             localized("Invalid \\" + c + " escape sequence", "無效的 \\" + c + " 跳脫序列"));
    case Fault::none:
        break;
    }
    // Even Fault::none ends in a throw, so no caller runs on after fail.
    fail(lineNumber, std::string());
}

} // namespace Core::MiniYAML
