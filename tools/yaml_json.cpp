// Developer tool: prints the tree the configuration reader builds from a file as one line
// of JSON, or the reader's error in English.
#include "core/text/language.h"
#include "core/yaml/mini_yaml.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

using Core::YAMLEntry;
using Core::YAMLValue;

namespace {

// Reads a whole file, parses it into a YAMLValue tree and walks that tree recursively, appending
// JSON to one string that is printed only after parsing has succeeded. Strings pass through an
// escaper that keeps control characters out of the output, so the result stays on one line. Usage,
// read and parse errors go to stderr with exit status 1.
void appendJsonString(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and the comparisons below
        // would fail.
        unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned code = c;
        // C1 controls (U+0080 to U+009F) are the two bytes C2 80 to C2 9F.
        bool c1 = c == 0xC2 && i + 1 < text.size() &&
                  static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                  static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c1) code = static_cast<unsigned char>(text[++i]);
        if (code < 0x20 || code == 0x7F || c1) {
            out += "\\u00";
            out.push_back(kHex[code >> 4]);
            out.push_back(kHex[code & 0xF]);
        } else if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else {
            // Bytes of other UTF-8 sequences are copied unchanged, one at a time.
            out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
}

// Appends to out without clearing it, which lets nested values write in place. A value that is
// neither scalar, sequence nor mapping becomes null.
void appendJson(std::string& out, const YAMLValue& value) {
    if (const YAMLValue::Scalar* s = value.asScalar()) {
        out += "{\"scalar\": ";
        appendJsonString(out, s->text);
        // The flag keeps a quoted "1" distinct from a plain 1, as both have the same text.
        out += s->quoted ? ", \"quoted\": true}" : ", \"quoted\": false}";
    } else if (const YAMLValue::Sequence* items = value.array()) {
        out.push_back('[');
        for (std::size_t i = 0; i < items->size(); ++i) {
            if (i > 0) out += ", ";
            appendJson(out, (*items)[i]);
        }
        out.push_back(']');
    } else if (const YAMLValue::Mapping* entries = value.entries()) {
        // Mappings are written as a list of [key, value] pairs, which keeps the stored order and
        // doesn't depend on keys being unique, as a JSON object would.
        out += "{\"mapping\": [";
        for (std::size_t i = 0; i < entries->size(); ++i) {
            const YAMLEntry& entry = (*entries)[i];
            if (i > 0) out += ", ";
            out.push_back('[');
            appendJsonString(out, entry.key);
            out += ", ";
            appendJson(out, entry.value);
            out.push_back(']');
        }
        out += "]}";
    } else {
        out += "null";
    }
}

} // namespace

int main(int argc, char** argv) {
    // Set before parsing, so that any error is raised and described with English selected.
    Core::Language::setCurrent(Core::Language::english);
    if (argc != 2) {
        std::cerr << "usage: yaml-json FILE\n";
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "yaml-json: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::cerr << "yaml-json: cannot read " << argv[1] << "\n";
        return 1;
    }
    try {
        YAMLValue root = Core::MiniYAML::parse(text);
        std::string out;
        appendJson(out, root);
        out.push_back('\n');
        std::fwrite(out.data(), 1, out.size(), stdout);
        // Flushing here lets a failure to write the buffered output show in the exit status.
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const Core::YAMLError& error) {
        std::cerr << error.description() << "\n";
        return 1;
    }
}
