/*
 * Expands date and time placeholders in a template. render finds each brace pair, dateFormat turns
 * the trimmed name into a pattern, and format runs that pattern through an ICU formatter cached
 * per thread. Text that names no pattern is copied through with its braces. The zone and locale
 * are arguments, so rendering itself never reads the environment; the helpers at the end supply
 * the system's values.
 */
#include "core/engine/variable_renderer.h"

#include "core/text/grapheme.h"
#include "core/text/unicode_category.h"
#include "core/text/utf8.h"

#include <algorithm>
#include <cstdlib>
#include <list>
#include <memory>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace Core::VariableRenderer {

namespace {

bool isTrimmable(char32_t c) {
    return c == U'\t' || isSpaceSeparator(c);
}

// Tracks the first and the end of the last kept scalar in one forward pass: " a b " gives begin 1
// and end 4, so "a b". Invalid bytes count as content and are kept.
std::string_view trim(std::string_view s) {
    std::size_t begin = std::string_view::npos;
    std::size_t end = 0;
    for (std::size_t i = 0; i < s.size();) {
        DecodedScalar d = decodeScalar(s, i);
        if (!d.valid || !isTrimmable(d.scalar)) {
            if (begin == std::string_view::npos) begin = i;
            end = i + d.length;
        }
        i += d.length;
    }
    if (begin == std::string_view::npos) return {};
    return s.substr(begin, end - begin);
}

// Braces and names are characters: "}" followed by a combining mark is another character,
// so a pair only counts where it starts and ends on cluster boundaries.
std::size_t findPair(std::string_view text, std::string_view pair, std::size_t from,
                     const std::vector<std::size_t>& boundaries) {
    // The binary search needs the boundaries in ascending order and computed from this same text.
    const auto isBoundary = [&](std::size_t at) {
        return std::binary_search(boundaries.begin(), boundaries.end(), at);
    };
    // Resumes one byte further, not two, so that a rejected pair does not hide one overlapping it.
    for (std::size_t at = text.find(pair, from); at != std::string_view::npos;
         at = text.find(pair, at + 1))
        if (isBoundary(at) && isBoundary(at + pair.size())) return at;
    return std::string_view::npos;
}

bool startsCharacter(std::string_view text, std::size_t at) {
    std::vector<std::size_t> boundaries;
    graphemeBoundaries(text, boundaries);
    return std::binary_search(boundaries.begin(), boundaries.end(), at);
}

icu::UnicodeString toUnicode(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// Building a formatter parses the pattern and loads locale data; expansions repeat the same
// few (pattern, zone, locale) triples, so each thread keeps its recent formatters.
class FormatterCache {
public:
    icu::SimpleDateFormat* get(const std::string& pattern, std::string_view timeZone,
                               std::string_view locale) {
        // The NUL separators keep triples apart whose parts would otherwise join into the same
        // string, such as "ab" + "c" and "a" + "bc".
        std::string key = pattern;
        key.push_back('\0');
        key.append(timeZone);
        key.push_back('\0');
        key.append(locale);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->key != key) continue;
            // Moves the hit to the front, so the back is always the least recently used entry.
            // Splicing relinks the node without copying it or invalidating pointers to its
            // formatter.
            entries_.splice(entries_.begin(), entries_, it);
            return entries_.front().formatter.get();
        }
        std::unique_ptr<icu::SimpleDateFormat> formatter = make(pattern, timeZone, locale);
        // A failure is not cached, so the same bad triple is built again on each call.
        if (!formatter) return nullptr;
        entries_.push_front(Entry{std::move(key), std::move(formatter)});
        // The new entry is at the front and cannot be the one evicted. A pointer returned earlier
        // may die here, so callers use theirs before the next get.
        if (entries_.size() > kCapacity) entries_.pop_back();
        return entries_.front().formatter.get();
    }

private:
    static constexpr std::size_t kCapacity = 32;
    struct Entry {
        std::string key;
        std::unique_ptr<icu::SimpleDateFormat> formatter;
    };

    static std::unique_ptr<icu::SimpleDateFormat>
    make(const std::string& pattern, std::string_view timeZone, std::string_view locale) {
        UErrorCode status = U_ZERO_ERROR;
        // The copy supplies the terminating NUL that a string_view does not promise and ICU's
        // constructor needs.
        icu::Locale loc(std::string(locale).c_str());
        auto formatter = std::make_unique<icu::SimpleDateFormat>(toUnicode(pattern), loc, status);
        if (U_FAILURE(status)) return nullptr;
        icu::TimeZone* zone = icu::TimeZone::createTimeZone(toUnicode(timeZone));
        // The calendar adopts zone, which must not be deleted here. Setting it explicitly keeps
        // the Gregorian calendar even for locales whose default is another, such as th_TH with its
        // Buddhist years.
        auto calendar = std::make_unique<icu::GregorianCalendar>(zone, loc, status);
        if (U_FAILURE(status)) return nullptr;
        formatter->adoptCalendar(calendar.release());
        return formatter;
    }

    std::list<Entry> entries_;
};

std::string format(const std::string& pattern, std::chrono::system_clock::time_point now,
                   std::string_view timeZone, std::string_view locale) {
    // An ICU formatter must not be used by several threads at once, so each thread has its own
    // cache and no lock is needed.
    thread_local FormatterCache cache;
    icu::SimpleDateFormat* formatter = cache.get(pattern, timeZone, locale);
    if (formatter == nullptr) return {};
    // UDate counts milliseconds since the Unix epoch.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    icu::UnicodeString out;
    formatter->format(static_cast<UDate>(ms.count()), out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

} // namespace

std::optional<std::string> dateFormat(std::string_view name) {
    if (name == "date") return "yyyy-MM-dd";
    if (name == "time") return "HH:mm";
    if (name == "datetime") return "yyyy-MM-dd HH:mm";
    // A combining mark right after the colon would merge with it into another character, and the
    // name would then not begin with "date:". A blank pattern selects nothing either.
    if (name.substr(0, 5) == "date:" && startsCharacter(name, 5)) {
        std::string_view pattern = trim(name.substr(5));
        if (!pattern.empty()) return std::string(pattern);
    }
    return std::nullopt;
}

std::string render(std::string_view templateText, std::chrono::system_clock::time_point now,
                   std::string_view timeZone, std::string_view locale) {
    // Most of the work below is pointless without an opening pair, so such text skips the
    // segmentation.
    if (templateText.find("{{") == std::string_view::npos) return std::string(templateText);
    std::vector<std::size_t> boundaries;
    graphemeBoundaries(templateText, boundaries);
    std::string result;
    result.reserve(templateText.size() + 16);
    std::size_t rest = 0;
    // Each round copies the text before a placeholder, then its value, and continues behind it.
    // For "On {{date}}!" open is 3, close is 9, the name is the 4 bytes from 5, and rest becomes
    // 11. Inserted values are never scanned for placeholders.
    while (true) {
        std::size_t open = findPair(templateText, "{{", rest, boundaries);
        if (open == std::string_view::npos) {
            result.append(templateText.substr(rest));
            return result;
        }
        result.append(templateText.substr(rest, open - rest));
        std::size_t close = findPair(templateText, "}}", open + 2, boundaries);
        // An opening pair that is never closed is plain text, and so is all that follows it.
        if (close == std::string_view::npos) {
            result.append(templateText.substr(open));
            return result;
        }
        // The name runs to the nearest closing pair, so "{{a {{date}}" yields the unknown name "a
        // {{date" and is copied whole.
        std::string_view name = trim(templateText.substr(open + 2, close - open - 2));
        if (std::optional<std::string> pattern = dateFormat(name))
            result += format(*pattern, now, timeZone, locale);
        else
            result.append(templateText.substr(open, close + 2 - open));
        rest = close + 2;
    }
}

std::string currentTimeZone() {
    // createDefault hands over ownership of a new object, hence the unique_ptr.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    std::string text;
    id.toUTF8String(text);
    return text;
}

std::string localeFromEnvironment(const char* lcAll, const char* lcTime, const char* lang) {
    for (const char* value : {lcAll, lcTime, lang}) {
        // Set but empty counts as unset. The first value that remains decides alone: with LC_ALL
        // as "C", LANG is not consulted.
        if (value == nullptr || *value == '\0') continue;
        std::string_view v(value);
        // Drops the encoding and modifier: "zh_TW.UTF-8" becomes "zh_TW", and "C.UTF-8" becomes
        // "C", which the next test maps to en_US_POSIX.
        std::size_t cut = v.find_first_of(".@");
        if (cut != std::string_view::npos) v = v.substr(0, cut);
        if (v.empty() || v == "C" || v == "POSIX") return "en_US_POSIX";
        return std::string(v);
    }
    return "en_US_POSIX";
}

std::string currentLocale() {
    return localeFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_TIME"),
                                 std::getenv("LANG"));
}

} // namespace Core::VariableRenderer
