#pragma once

namespace Core {

// Which of the two permissions the expander needs are granted.
struct PermissionState {
    bool accessibility = false;
    bool inputMonitoring = false;

    bool allGranted() const { return accessibility && inputMonitoring; }
    // A permission granted now that was missing before; a withdrawn one never asks.
    bool needsRestart(const PermissionState& since) const {
        return (accessibility && !since.accessibility) ||
               (inputMonitoring && !since.inputMonitoring);
    }

    bool operator==(const PermissionState&) const = default;
};

} // namespace Core
