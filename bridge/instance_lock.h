#pragma once

#include "bridge/instance_lock_error.h"

#include <memory>
#include <string>

namespace Bridge {

// An exclusive lock on a file, held for as long as this object lives, so that one user runs
// one instance. The lock belongs to the open descriptor: it ends with the process, however
// the process ends.
class InstanceLock {
public:
    static constexpr const char* fileName = "vantrel.lock";

    // "vantrel.lock" in $XDG_RUNTIME_DIR, else "vantrel-<uid>.lock" in $TMPDIR, else in /tmp
    // (empty or relative values are skipped).
    static std::string defaultPath();

    // Null when another process holds the lock. Throws InstanceLockError when the file
    // cannot be opened (a missing directory, a symbolic link, no permission).
    static std::unique_ptr<InstanceLock> acquire(const std::string& path);
    // Another process holds the lock now (never creates the file).
    static bool heldElsewhere(const std::string& path);

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    int descriptor() const { return descriptor_; }

private:
    explicit InstanceLock(int descriptor) : descriptor_(descriptor) {}
    int descriptor_;
};

} // namespace Bridge
