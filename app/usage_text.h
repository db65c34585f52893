#pragma once

#include <string>

namespace App {

// The command-line usage, in the process language.
std::string usageText();

// What to do when a permission is missing; printed by `check` and logged by run mode.
std::string permissionsGuidance();

} // namespace App
