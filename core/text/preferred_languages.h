#pragma once
// Where the system's ordered list of preferred languages comes from on this platform.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Core {

// Keeps the process arguments so that a "-AppleLanguages" pair among them can override the
// environment. Called once by the entry point, before the first message.
void setProcessArguments(int argc, const char* const* argv);

// "(en, zh-Hant)" or "(\"zh-Hant\")" → its items; absent when the text is not such a list.
std::optional<std::vector<std::string>> parseAppleLanguagesList(std::string_view value);

// Arguments first, then LANGUAGE (colon-separated), then the first set of LC_ALL,
// LC_MESSAGES, LANG ("C" and "POSIX" name no language).
std::vector<std::string> preferredLanguagesFrom(const std::vector<std::string>& arguments,
                                                const char* language, const char* lcAll,
                                                const char* lcMessages, const char* lang);

std::vector<std::string> systemPreferredLanguages();

} // namespace Core
