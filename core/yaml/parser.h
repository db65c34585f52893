#pragma once
// The reading state of one configuration text. Lines are scanned lazily, one ahead of the
// reader, because the reader only ever moves forward: memory stays proportional to the tree,
// not to the number of lines.

#include "core/yaml/char_view.h"
#include "core/yaml/mini_yaml.h"
#include "core/yaml/yaml_value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Core::MiniYAML {

// One physical line. Offsets are bytes relative to the start of the line.
struct Line {
    std::size_t rawBegin = 0; // in the parser's text
    std::size_t rawSize = 0;
    std::size_t contentBegin = 0;
    std::size_t contentEnd = 0;
    std::int64_t indent = 0; // spaces before the first character that is not a space
    std::int64_t number = 0; // 1-based
    bool tabIndented = false;
    bool ascii = false;          // every byte is a character
    bool startsWithHash = false; // a comment line, unless read inside a block scalar

    bool contentEmpty() const { return contentBegin == contentEnd; }
};

class Parser {
public:
    explicit Parser(std::string_view text);
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

private:
    friend YAMLValue parse(std::string_view text);

    // Why a key or a quoted text could not be read, without throwing: a sequence item tries
    // every line as a key first, and most items are not keys.
    enum class Fault { none, shortKey, longKey, unterminated, unsupportedEscape, invalidEscape };
    struct Failure {
        Fault fault = Fault::none;
        std::string_view character; // the escape character, for the escape faults
    };
    struct KeySplit {
        std::string key;
        CharView rest;
    };
    struct Quoted {
        std::string text;
        std::size_t end = 0; // just after the closing quote
    };

    // Cursor.
    const Line* peek();
    void consume();
    bool scanCurrent(); // false at the end of the text
    std::int64_t lastLineNumber();

    YAMLValue parseDocument();
    YAMLValue parseMapping(std::int64_t indent);
    YAMLValue parseSequence(std::int64_t indent);
    YAMLValue parseValue(CharView rest, std::int64_t parentIndent, bool allowSameIndentSequence,
                         std::int64_t lineNumber);
    YAMLValue parseNested(std::int64_t parentIndent, bool allowSameIndentSequence);
    void enterCollection();
    void leaveCollection() { --depth_; }
    KeySplit splitKey(CharView chars, std::int64_t lineNumber);
    Failure trySplitKey(CharView chars, KeySplit& out);

    YAMLValue parseInlineScalar(CharView chars, std::int64_t lineNumber);
    Quoted parseQuoted(CharView chars, std::int64_t lineNumber);
    static Failure tryParseQuoted(CharView chars, Quoted& out);
    YAMLValue parseBlockScalar(CharView header, std::int64_t parentIndent, std::int64_t lineNumber);
    static std::string_view stripTrailingComment(CharView chars);

    // The characters of a line's content; valid until the content of another line is asked
    // for.
    CharView contentChars(const Line& line);
    std::string_view raw(const Line& line) const {
        return std::string_view(text_).substr(line.rawBegin, line.rawSize);
    }
    static bool isSequenceLine(CharView content);

    [[noreturn]] static void fail(std::int64_t lineNumber, std::string message);
    [[noreturn]] static void fail(std::int64_t lineNumber, Failure failure);

    std::string owned_; // the text after repair of ill-formed UTF-8, when it had any
    std::string_view text_;
    bool finished_ = false;        // no line at `index_`
    std::size_t nextBegin_ = 0;    // byte offset of the line at `index_`
    std::size_t afterCurrent_ = 0; // byte offset after the current line's line feed, or npos
    std::int64_t index_ = 0;
    int depth_ = 0;
    Line current_;
    bool currentScanned_ = false;
    std::vector<std::size_t> scanBounds_;
    std::int64_t scanBoundsLine_ = 0; // line number whose clusters scanBounds_ holds
    std::vector<std::size_t> charBounds_;
    std::int64_t charBoundsLine_ = 0; // line number whose clusters charBounds_ holds
};

} // namespace Core::MiniYAML
