#pragma once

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
};

} // namespace Platform
