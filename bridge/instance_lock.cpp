#include "bridge/instance_lock.h"

#include "core/text/language.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Bridge {

namespace {

const char* usableDirectory(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

} // namespace

std::string InstanceLock::defaultPath() {
    const auto inDirectory = [](std::string directory, const std::string& name) {
        if (directory.back() != '/') directory += '/';
        return directory + name;
    };
    if (const char* runtime = usableDirectory("XDG_RUNTIME_DIR"))
        return inDirectory(runtime, fileName);
    // Other directories may be shared between users: one name per user there.
    const char* directory = usableDirectory("TMPDIR");
    return inDirectory(directory ? directory : "/tmp",
                       "vantrel-" + std::to_string(::getuid()) + ".lock");
}

std::unique_ptr<InstanceLock> InstanceLock::acquire(const std::string& path) {
    // Never follow a link planted at the lock's name in a shared directory.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const std::string reason = std::strerror(errno);
        throw InstanceLockError(Core::localized("Cannot open lock file " + path + ": " + reason,
                                                "無法開啟鎖定檔 " + path + "：" + reason));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

bool InstanceLock::heldElsewhere(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // Shared and let go at once: an instance starting right now is not kept out for long.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

InstanceLock::~InstanceLock() {
    ::flock(descriptor_, LOCK_UN);
    ::close(descriptor_);
}

} // namespace Bridge
