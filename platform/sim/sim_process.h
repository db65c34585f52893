/*
 * Holds the state of a simulated process: a fixed pid, an optional bundle path, a switch that
 * makes spawning fail, and a record of spawns and restarts.
 */
#pragma once

#include "platform/process.h"

#include <mutex>

namespace Platform {

// Process facts of the simulated program; children are recorded, never started.
class SimProcess final : public Process {
public:
    struct Spawn {
        std::string executable;
        std::vector<std::string> arguments;
    };

    explicit SimProcess(std::int32_t pid = 4242) : pid_(pid) {}

    // Needs no lock, since pid_ is const and set once at construction.
    std::int32_t processID() override { return pid_; }
    std::optional<std::string> bundlePath() override;
    bool spawnDetached(const std::string& executable,
                       const std::vector<std::string>& arguments) override;
    // Recorded, never done.
    bool restartInPlace() override;

    void setBundlePath(std::optional<std::string> path);
    void setSpawnFails(bool fails);
    // Returns a copy, which later spawns do not change.
    std::vector<Spawn> spawns();
    int restarts();

private:
    const std::int32_t pid_;
    std::mutex mutex_;
    std::optional<std::string> bundlePath_;
    bool spawnFails_ = false;
    std::vector<Spawn> spawns_;
    int restarts_ = 0;
};

} // namespace Platform
