#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace Core::VariableRenderer {

// Replaces {{date}}, {{time}}, {{datetime}} and {{date:PATTERN}} (UTS #35 patterns, Gregorian
// calendar) with `now` formatted for the given time zone and locale; everything else stays
// exactly as written. `timeZone` is an Olson id ("Europe/Paris"), `locale` an ICU/POSIX
// locale id ("zh_TW", "en_US").
std::string render(std::string_view templateText, std::chrono::system_clock::time_point now,
                   std::string_view timeZone, std::string_view locale);

// The date pattern a variable name selects, or absent.
std::optional<std::string> dateFormat(std::string_view name);

// What the caller passes on this system: ICU's default zone (TZ or /etc/localtime), and the
// locale of LC_ALL, LC_TIME or LANG (the first set).
std::string currentTimeZone();
std::string currentLocale();
std::string localeFromEnvironment(const char* lcAll, const char* lcTime, const char* lang);

} // namespace Core::VariableRenderer
