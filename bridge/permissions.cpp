/*
 * Asks the platform for each permission and catches whatever it throws, so no exception reaches
 * the caller.
 */
#include "bridge/permissions.h"

namespace MacBridge::Permissions {

// A platform that cannot answer counts as not granted.
bool accessibilityGranted(Platform::Permissions& system, bool prompt) {
    try {
        return system.accessibilityGranted(prompt);
    } catch (...) {
        return false;
    }
}

bool inputMonitoringGranted(Platform::Permissions& system) {
    try {
        return system.inputMonitoringGranted();
    } catch (...) {
        return false;
    }
}

bool requestInputMonitoring(Platform::Permissions& system) {
    try {
        return system.requestInputMonitoring();
    } catch (...) {
        // A request that threw and one that was refused look the same to the caller.
        return false;
    }
}

} // namespace MacBridge::Permissions
