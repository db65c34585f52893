#pragma once

#include <string>

namespace Platform {

// What a person is told about the desktop in use, in the process language. Each backend
// speaks of its own server here, so that nothing above the platform names one.
struct DesktopTexts {
    // How to grant the permissions found missing: logged by run mode, printed by `check`.
    std::string permissionsGuidance;
    // Logged when the desktop goes away under run mode, which then ends.
    std::string connectionLost;
};

} // namespace Platform
