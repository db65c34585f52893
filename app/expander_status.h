#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace App {

// Run mode at a glance, for the status item.
struct ExpanderStatus {
    std::vector<std::string> missingPermissions; // localised names, in a fixed order
    bool listening = false;
    bool paused = false;
    bool secureInput = false;
    bool enabledInConfig = true;
    std::int64_t snippetCount = 0;
    std::optional<std::string> configProblem;
    bool restartRequired = false;

    // One line, in the process language: the most pressing thing first.
    std::string summary() const;

    bool operator==(const ExpanderStatus&) const = default;
};

} // namespace App
