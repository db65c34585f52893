/*
 * Takes HOME from the environment when it is set and not empty, and otherwise asks the password
 * database.
 */
#include "core/config/home_directory.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace Core {

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no limit to report; 16384 bytes are used then.
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    struct passwd entry;
    struct passwd* found = nullptr;
    // pw_dir points into buffer, so the return copies it while buffer still lives.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr)
        return found->pw_dir;
    return {};
}

} // namespace Core
