/*
 * Splits UTF-8 text into grapheme clusters by finding their byte boundaries, on which
 * splitGraphemes and graphemeCount build. ASCII text takes a byte loop, valid UTF-8 goes through a
 * per-thread ICU break iterator, and ill-formed text is cut into valid runs that are segmented one
 * by one. When ICU reports a failure, the boundaries of single scalars stand in for those of
 * clusters.
 */
#include "core/text/grapheme.h"

#include "core/text/utf8.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

namespace Core {

namespace {

// Creating a break iterator loads rules; each thread makes one and keeps it.
icu::BreakIterator* characterIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        // A failed creation is kept as null for the life of the thread, and graphemeBoundaries
        // then splits by scalars.
        if (U_FAILURE(status)) it.reset();
        return it;
    }();
    return iterator.get();
}

// ASCII clusters are single bytes except CR LF.
void asciiBoundaries(std::string_view text, std::vector<std::size_t>& out) {
    out.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // No boundary falls between CR and LF: "a\r\nb" gives 0, 1, 3, 4.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(i + 1);
    }
}

// Fallback without ICU's rules: each scalar is its own part, so a letter and its combining mark
// come apart. It writes the leading 0 itself and therefore needs `out` empty.
void scalarBoundaries(std::string_view text, std::vector<std::size_t>& out) {
    out.push_back(0);
    std::size_t i = 0;
    while (i < text.size()) {
        i += decodeScalar(text, i).length;
        out.push_back(i);
    }
}

} // namespace

void graphemeBoundaries(std::string_view text, std::vector<std::size_t>& out) {
    out.clear();
    if (text.empty()) {
        out.push_back(0);
        return;
    }
    if (isAscii(text)) return asciiBoundaries(text, out);
    icu::BreakIterator* it = characterIterator();
    if (it == nullptr || !isValidUtf8(text)) {
        // ICU's UTF-8 text would map ill-formed bytes to U+FFFD with unclear offsets; the
        // scalars (each ill-formed subpart one of them) are a safe, defined split.
        if (it == nullptr) return scalarBoundaries(text, out);
        std::size_t start = 0;
        out.push_back(0);
        std::vector<std::size_t> piece;
        while (start < text.size()) {
            std::size_t end = start;
            // Extend the run up to the next ill-formed subpart or the end of the text.
            while (end < text.size()) {
                DecodedScalar d = decodeScalar(text, end);
                if (!d.valid) break;
                end += d.length;
            }
            if (end > start) {
                // The run is valid UTF-8, so this call cannot come back to this branch and the
                // recursion is one level deep.
                graphemeBoundaries(text.substr(start, end - start), piece);
                // Offsets in `piece` count from the run's start. Its first one, 0, is skipped
                // because that boundary is already in `out`.
                for (std::size_t k = 1; k < piece.size(); ++k)
                    out.push_back(start + piece[k]);
                start = end;
            } else {
                start += decodeScalar(text, start).length;
                out.push_back(start);
            }
        }
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openUTF8(&ut, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status)) {
        utext_close(&ut);
        return scalarBoundaries(text, out);
    }
    it->setText(&ut, status);
    if (U_FAILURE(status)) {
        utext_close(&ut);
        return scalarBoundaries(text, out);
    }
    for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next())
        out.push_back(static_cast<std::size_t>(b));
    // The iterator keeps a pointer to the UText; detach before it goes away.
    static const char16_t kEmpty[1] = {0};
    // The iterator outlives this call, so it is left on an empty text backed by static storage
    // rather than on `ut`, a local over the caller's bytes.
    UText empty = UTEXT_INITIALIZER;
    UErrorCode ignored = U_ZERO_ERROR;
    utext_openUChars(&empty, kEmpty, 0, &ignored);
    it->setText(&empty, ignored);
    utext_close(&empty);
    utext_close(&ut);
}

// The parts are views into `text` and last only as long as its bytes. Empty text has the single
// boundary 0 and so yields no parts.
std::vector<std::string_view> splitGraphemes(std::string_view text) {
    std::vector<std::size_t> bounds;
    graphemeBoundaries(text, bounds);
    std::vector<std::string_view> parts;
    if (bounds.size() > 1) parts.reserve(bounds.size() - 1);
    for (std::size_t i = 1; i < bounds.size(); ++i)
        parts.push_back(text.substr(bounds[i - 1], bounds[i] - bounds[i - 1]));
    return parts;
}

// For ASCII the count needs no boundary list: it is the byte count less one for each CR LF pair.
std::size_t graphemeCount(std::string_view text) {
    if (isAscii(text)) {
        std::size_t n = text.size();
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '\r' && text[i + 1] == '\n') --n;
        return n;
    }
    std::vector<std::size_t> bounds;
    graphemeBoundaries(text, bounds);
    return bounds.size() - 1;
}

} // namespace Core
