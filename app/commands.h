#pragma once

#include "app/config_store.h"
#include "platform/permissions.h"
#include "platform/secure_input.h"

namespace App {

// The command-line commands; each returns the process exit status.
int runHelp();
int runInitConfig(const ConfigStore& store);
int runValidate(const ConfigStore& store);
int runCheck(const ConfigStore& store, Platform::Permissions& permissions,
             Platform::SecureInput& secureInput);

} // namespace App
