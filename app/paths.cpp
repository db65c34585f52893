#include "app/paths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace Vantrel {

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr)
        return found->pw_dir;
    return "/";
}

std::filesystem::path configLocation(std::string_view argument) {
    std::string path(argument);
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

} // namespace Vantrel
