/*
 * Resolves where the configuration file is, from a given path or the default, on top of a home
 * directory that is never empty.
 */
#include "app/paths.h"

#include "core/config/home_directory.h"

namespace App {

std::string homeDirectory() {
    std::string home = Core::homeDirectory();
    return home.empty() ? "/" : home;
}

std::filesystem::path configLocation(std::string_view argument) {
    std::string path(argument);
    // With the home "/home/u", "~/a" keeps "/a" and becomes "/home/u/a"; "~bob/a" is not expanded
    // and counts as relative.
    if (path == "~" || path.rfind("~/", 0) == 0) path = homeDirectory() + path.substr(1);
    std::filesystem::path location(path);
    if (location.is_relative()) {
        std::error_code ignored;
        std::filesystem::path cwd = std::filesystem::current_path(ignored);
        if (!cwd.empty()) location = cwd / location;
    }
    return location;
}

std::filesystem::path defaultConfigLocation() {
    return std::filesystem::path(homeDirectory()) / ".config" / "vantrel" / "config.yaml";
}

} // namespace App
