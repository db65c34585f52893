/*
 * Chooses the language of messages and picks between the English and Chinese text of each. The
 * choice lives in one atomic that is filled either by setCurrent or by the first call of current,
 * which resolves the system's list. Every localized call reads it through current.
 */
#include "core/text/language.h"

#include "core/text/preferred_languages.h"

#include <atomic>
#include <mutex>

namespace Core {

namespace {

// Holds a Language::Value, or -1 while no language has been chosen.
std::atomic<int> g_current{-1};
std::once_flag g_resolveOnce;

// `prefix` must be lower case, since only the characters of `s` are folded.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

} // namespace

std::optional<Language> Language::fromTag(std::string_view tag) {
    if (tag == "en") return Language(english);
    if (tag == "zh-Hant") return Language(traditionalChinese);
    return std::nullopt;
}

std::string_view Language::tag() const {
    return value_ == english ? "en" : "zh-Hant";
}

Language Language::resolve(const std::vector<std::string>& preferredLanguages) {
    for (const std::string& id : preferredLanguages) {
        // Only the first two letters count, so "zh_TW" and "zh-Hans" both choose Chinese; the
        // order of the list decides between languages.
        if (startsWithNoCase(id, "zh")) return traditionalChinese;
        if (startsWithNoCase(id, "en")) return english;
    }
    return english;
}

Language Language::current() {
    int v = g_current.load(std::memory_order_acquire);
    if (v >= 0) return static_cast<Value>(v);
    std::call_once(g_resolveOnce, [] {
        Language resolved = resolve(systemPreferredLanguages());
        int expected = -1;
        // Stores only if the value is still -1, so a setCurrent that ran during the resolution is
        // not overwritten.
        g_current.compare_exchange_strong(expected, static_cast<int>(resolved.value_),
                                          std::memory_order_acq_rel);
    });
    return static_cast<Value>(g_current.load(std::memory_order_acquire));
}

void Language::setCurrent(Language language) {
    g_current.store(static_cast<int>(language.value_), std::memory_order_release);
}

std::string localized(std::string_view english, std::string_view traditionalChinese) {
    return std::string(Language::current() == Language::traditionalChinese ? traditionalChinese
                                                                           : english);
}

} // namespace Core
