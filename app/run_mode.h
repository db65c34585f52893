#pragma once

#include "app/config_store.h"

namespace App {

// The background expander: single instance, status item, controller, main loop. Returns
// the exit status when the loop ends (after Quit or SIGTERM).
int runMode(const ConfigStore& store);

} // namespace App
