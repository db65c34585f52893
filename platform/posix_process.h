#pragma once

#include "platform/process.h"

namespace Platform {

// This process as the operating system sees it. A bare executable: no application bundle.
class PosixProcess final : public Process {
public:
    std::int32_t processID() override;
    std::optional<std::string> bundlePath() override { return std::nullopt; }
    // Double-forks so the child is re-parented and outlives us; no shell is involved.
    bool spawnDetached(const std::string& executable,
                       const std::vector<std::string>& arguments) override;
    bool restartInPlace() override;
};

} // namespace Platform
