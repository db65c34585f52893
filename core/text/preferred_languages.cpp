/*
 * Builds the ordered list of preferred languages from the process arguments and the locale
 * environment variables. setProcessArguments stores the arguments under a mutex;
 * systemPreferredLanguages copies them, reads the environment and leaves the choice to
 * preferredLanguagesFrom, which works on its parameters alone.
 */
#include "core/text/preferred_languages.h"

#include <cstdlib>
#include <mutex>

namespace Core {

namespace {

std::mutex g_argumentsMutex;
std::vector<std::string> g_arguments;

std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A variable set to the empty string counts as unset.
bool isSet(const char* value) {
    return value != nullptr && *value != '\0';
}

// "zh_TW.UTF-8@euro" → "zh_TW"; "C" and "POSIX" name no language.
std::optional<std::string> localeLanguage(std::string_view locale) {
    std::size_t cut = locale.find_first_of(".@");
    if (cut != std::string_view::npos) locale = locale.substr(0, cut);
    if (locale.empty() || locale == "C" || locale == "POSIX") return std::nullopt;
    return std::string(locale);
}

} // namespace

void setProcessArguments(int argc, const char* const* argv) {
    std::lock_guard lock(g_argumentsMutex);
    g_arguments.clear();
    // Starts at 1 to leave out the program name.
    for (int i = 1; i < argc; ++i)
        g_arguments.emplace_back(argv[i]);
}

std::optional<std::vector<std::string>> parseAppleLanguagesList(std::string_view value) {
    value = trimSpaces(value);
    // The size check keeps a lone "(" or ")" from serving as both brackets.
    if (value.size() < 2 || value.front() != '(' || value.back() != ')') return std::nullopt;
    value = value.substr(1, value.size() - 2);
    std::vector<std::string> items;
    while (true) {
        std::size_t comma = value.find(',');
        // Without a comma the count is npos, and substr takes all that is left.
        std::string_view item = trimSpaces(value.substr(0, comma));
        if (item.size() >= 2 && item.front() == '"' && item.back() == '"')
            item = item.substr(1, item.size() - 2);
        // Empty items are dropped, so "(en,,ja)" gives two items and "()" gives an empty list,
        // which is still a list and not nullopt.
        if (!item.empty()) items.emplace_back(item);
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return items;
}

std::vector<std::string> preferredLanguagesFrom(const std::vector<std::string>& arguments,
                                                const char* language, const char* lcAll,
                                                const char* lcMessages, const char* lang) {
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] != "-AppleLanguages") continue;
        // A well-formed list ends the search even when it is empty; the environment is then not
        // looked at.
        if (auto list = parseAppleLanguagesList(arguments[i + 1])) return *list;
        // Only the first "-AppleLanguages" counts. If its value is no list, the environment
        // decides.
        break;
    }
    std::vector<std::string> result;
    if (isSet(language)) {
        std::string_view rest(language);
        while (true) {
            std::size_t colon = rest.find(':');
            std::string_view item = rest.substr(0, colon);
            if (!item.empty()) result.emplace_back(item);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
        // A value of colons alone yields no item and falls through to the locale variables.
        if (!result.empty()) return result;
    }
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (!isSet(value)) continue;
        if (auto l = localeLanguage(value)) result.push_back(*l);
        // The first variable that is set decides even if it names no language: with LC_ALL "C" and
        // LANG "zh_TW.UTF-8" the result is empty.
        break;
    }
    return result;
}

std::vector<std::string> systemPreferredLanguages() {
    std::vector<std::string> arguments;
    {
        // The lock covers only the copy, not the parsing that follows.
        std::lock_guard lock(g_argumentsMutex);
        arguments = g_arguments;
    }
    return preferredLanguagesFrom(arguments, std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                  std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

} // namespace Core
