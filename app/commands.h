#pragma once

#include "app/config_store.h"
#include "platform/accessibility.h"
#include "platform/permissions.h"
#include "platform/secure_input.h"

#include <optional>
#include <string>

namespace App {

// The command-line commands; each returns the process exit status.
int runHelp();
int runInitConfig(const ConfigStore& store);
int runValidate(const ConfigStore& store);
// `support`, when the desktop has a word on it, adds what it means for recognising password
// fields; `permissionsGuidance`, the desktop's own, follows when a permission is missing.
// `instanceRunning`: `vantrel run` runs now, and where only one program can listen, it is the
// one listening.
int runCheck(const ConfigStore& store, Platform::Permissions& permissions,
             Platform::SecureInput& secureInput,
             std::optional<Platform::AccessibilitySupport> support,
             const std::string& permissionsGuidance, bool instanceRunning = false);

} // namespace App
