#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// What the relauncher needs to know about and do with processes.
class Process {
public:
    virtual ~Process() = default;
    virtual std::int32_t processID() = 0;
    // The application bundle the program runs from; absent for a bare executable (always,
    // on Linux).
    virtual std::optional<std::string> bundlePath() = 0;
    // Starts `executable` with `arguments` (argv[1] on) as a detached child that outlives
    // this process. False when it could not be started.
    virtual bool spawnDetached(const std::string& executable,
                               const std::vector<std::string>& arguments) = 0;
    // Starts this program anew in this very process, with the same arguments and
    // environment (descriptors opened close-on-exec, like the lock, end with the old image).
    // False when that could not be done; on success a real process never returns.
    virtual bool restartInPlace() = 0;

    // Asks run mode to restartInPlace() once it has ended (the clipboard handed on, the lock
    // released): a bare executable's relaunch. Any thread.
    void requestRestart() { restartRequested_ = true; }
    bool restartRequested() const { return restartRequested_; }

private:
    std::atomic<bool> restartRequested_{false};
};

} // namespace Platform
