/*
 * Makes text printable on a terminal by spelling out control characters. A first pass looks for
 * something to change, and only then does a second pass rebuild the text.
 */
#include "core/text/terminal_text.h"

#include "core/text/unicode_category.h"
#include "core/text/utf8.h"

#include <cstdio>

namespace Core::TerminalText {

namespace {

bool needsEscape(char32_t c) {
    return c != U'\t' && c != U'\n' && isControl(c);
}

} // namespace

std::string escape(std::string_view text) {
    bool clean = true;
    forEachScalar(text, [&](char32_t c) {
        if (needsEscape(c)) clean = false;
    });
    // Ill-formed text is rebuilt too, which turns its bad bytes into U+FFFD.
    if (clean && isValidUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 16);
    forEachScalar(text, [&](char32_t c) {
        if (!needsEscape(c)) return appendScalar(out, c);
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "\\u{%X}", static_cast<unsigned>(c));
        out += buffer;
    });
    return out;
}

} // namespace Core::TerminalText
