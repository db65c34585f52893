#include "core/config/config_file.h"

#include "core/config/home_directory.h"

#include "core/config/config_error.h"
#include "core/config/file_read_error.h"
#include "core/text/language.h"
#include "core/text/utf8.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace Core::ConfigFile {

namespace {

[[noreturn]] void throwErrno(int error) {
    throw FileReadError(error, std::generic_category().message(error));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string resolved(const std::filesystem::path& location) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(location.c_str(), nullptr),
                                                     &std::free);
    if (!real) throwErrno(errno);
    return std::string(real.get());
}

// "~" plus the rest when `path` is `home` or lies below it.
bool abbreviate(const std::string& path, std::string home, std::string& out) {
    while (!home.empty() && home.back() == '/')
        home.pop_back();
    if (home.empty() || path.compare(0, home.size(), home) != 0) return false;
    if (path.size() != home.size() && path[home.size()] != '/') return false;
    out = "~" + path.substr(home.size());
    return true;
}

std::string parentOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

[[noreturn]] void notRegular(const std::string& shown) {
    throw ConfigError(localized(shown + " is not a regular file", shown + " 不是一般檔案"));
}

[[noreturn]] void tooLarge(const std::string& shown) {
    throw ConfigError(localized(shown + " is larger than 1 MB", shown + " 超過 1 MB"));
}

} // namespace

std::string displayPath(const std::filesystem::path& location) {
    const std::string& path = location.native();
    std::string home = homeDirectory();
    std::string out;
    if (abbreviate(path, home, out)) return out;
    // The path is fully resolved; a home reached through a symbolic link shows only so.
    std::unique_ptr<char, decltype(&std::free)> real(
        home.empty() ? nullptr : ::realpath(home.c_str(), nullptr), &std::free);
    if (real && abbreviate(path, real.get(), out)) return out;
    return path;
}

void checkOwnership(const std::filesystem::path& location, const struct stat& attributes,
                    std::uint32_t userID) {
    if (static_cast<std::uint32_t>(attributes.st_uid) != userID) {
        std::string shown = displayPath(location);
        throw ConfigError(localized(shown + " is not owned by you", shown + " 的擁有者不是你"));
    }
    if ((attributes.st_mode & 022) != 0) {
        std::string shown = displayPath(location);
        throw ConfigError(
            localized(shown + " can be modified by other users; fix it with: chmod go-w " + shown,
                      shown + " 其他使用者也能修改；請執行：chmod go-w " + shown));
    }
}

std::string read(const std::filesystem::path& location, std::uint32_t userID) {
    const std::string file = resolved(location);
    struct stat attributes;
    if (::stat(file.c_str(), &attributes) != 0) throwErrno(errno);
    const std::string shown = displayPath(file);
    // Only a regular file is opened: opening a pipe or a device could block or act.
    if (!S_ISREG(attributes.st_mode)) notRegular(shown);

    // The checks below look at the opened file itself, so that what is read is what was
    // checked even if the path changes meanwhile. When it cannot be opened, the checks
    // still come first and the failure is reported where the read would be.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    int openError = fd.get() < 0 ? errno : 0;
    if (fd.get() >= 0) {
        if (::fstat(fd.get(), &attributes) != 0) throwErrno(errno);
        if (!S_ISREG(attributes.st_mode)) notRegular(shown);
    }
    if (attributes.st_size > maxBytes) tooLarge(shown);
    checkOwnership(file, attributes, userID);

    const std::string directory = parentOf(file);
    struct stat directoryAttributes;
    if (::stat(directory.c_str(), &directoryAttributes) != 0) throwErrno(errno);
    checkOwnership(directory, directoryAttributes, userID);

    if (openError != 0) throwErrno(openError);
    // One byte more than allowed tells a file that grew after the check.
    const std::size_t limit = static_cast<std::size_t>(maxBytes) + 1;
    std::string text(std::min(static_cast<std::size_t>(attributes.st_size) + 1, limit), '\0');
    std::size_t filled = 0;
    while (filled < limit) {
        if (filled == text.size()) text.resize(std::min(text.size() * 2, limit));
        ssize_t got = ::read(fd.get(), text.data() + filled, text.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            throwErrno(errno);
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > static_cast<std::size_t>(maxBytes)) tooLarge(shown);
    text.resize(filled);
    if (!isValidUtf8(text))
        throw FileReadError(
            0, localized("The file is not valid UTF-8 text", "檔案不是有效的 UTF-8 文字"));
    return text;
}

} // namespace Core::ConfigFile
