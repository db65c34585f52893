/*
 * Plays the operating system's side of process control from memory: the setters decide the
 * answers, and spawn and restart requests are written down for later reading. One mutex guards all
 * the changing state.
 */
#include "platform/sim/sim_process.h"

namespace Platform {

std::optional<std::string> SimProcess::bundlePath() {
    std::lock_guard lock(mutex_);
    return bundlePath_;
}

bool SimProcess::spawnDetached(const std::string& executable,
                               const std::vector<std::string>& arguments) {
    std::lock_guard lock(mutex_);
    // A refused spawn leaves no record, so spawns() lists only the accepted ones.
    if (spawnFails_) return false;
    spawns_.push_back({executable, arguments});
    return true;
}

void SimProcess::setBundlePath(std::optional<std::string> path) {
    std::lock_guard lock(mutex_);
    bundlePath_ = std::move(path);
}

void SimProcess::setSpawnFails(bool fails) {
    std::lock_guard lock(mutex_);
    spawnFails_ = fails;
}

std::vector<SimProcess::Spawn> SimProcess::spawns() {
    std::lock_guard lock(mutex_);
    return spawns_;
}

bool SimProcess::restartInPlace() {
    std::lock_guard lock(mutex_);
    ++restarts_;
    return true;
}

int SimProcess::restarts() {
    std::lock_guard lock(mutex_);
    return restarts_;
}

} // namespace Platform
