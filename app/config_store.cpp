#include "app/config_store.h"

#include "app/error_message.h"

#include "core/config/config_error.h"
#include "core/config/config_file.h"
#include "core/config/default_config.h"
#include "core/config/file_read_error.h"
#include "core/text/language.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace App {

using namespace Core;

namespace {

// Like `mkdir -p` with mode 0700 for what it creates; existing directories keep their mode.
void createDirectories(const std::filesystem::path& directory) {
    if (directory.empty()) return;
    struct stat st {};
    if (::stat(directory.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return;
        throw std::system_error(ENOTDIR, std::generic_category(), directory.string());
    }
    if (directory.has_parent_path() && directory.parent_path() != directory)
        createDirectories(directory.parent_path());
    if (::mkdir(directory.c_str(), 0700) == 0)
        ::chmod(directory.c_str(), 0700); // exactly 0700, whatever the umask
    else if (errno != EEXIST)
        throw std::system_error(errno, std::generic_category(), directory.string());
}

bool somethingExistsAt(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

std::string ConfigStore::displayPath() const {
    return ConfigFile::displayPath(url_);
}

bool ConfigStore::createDefaultIfMissing() const {
    if (somethingExistsAt(url_)) return false;
    createDirectories(url_.parent_path());

    // O_EXCL | O_NOFOLLOW: whatever appears at the path meanwhile, even a dangling link, is
    // never overwritten or followed.
    int fd = ::open(url_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        throw ConfigError(localized("Cannot create config file " + displayPath(),
                                    "無法建立設定檔 " + displayPath()));
    }
    // The umask may have taken bits away; the file must be exactly 0600.
    ::fchmod(fd, 0600);
    std::string_view text = DefaultConfig::yaml();
    bool written = true;
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = false;
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::close(fd) != 0) written = false;
    if (!written) {
        // A half-written template would be refused later as a broken configuration.
        ::unlink(url_.c_str());
        throw ConfigError(localized("Cannot create config file " + displayPath(),
                                    "無法建立設定檔 " + displayPath()));
    }
    return true;
}

Config ConfigStore::load() const {
    std::string text;
    try {
        text = ConfigFile::read(url_, static_cast<std::uint32_t>(::getuid()));
    } catch (const ConfigError&) {
        throw;
    } catch (const std::exception& e) {
        const std::string reason = errorMessage(e);
        throw ConfigError(localized("Cannot read config file " + displayPath() + ": " + reason,
                                    "讀不到設定檔 " + displayPath() + "：" + reason));
    }
    return Config::parse(text);
}

} // namespace App
