#pragma once

#include <string>

namespace App {

// The command-line usage, in the process language.
std::string usageText();

} // namespace App
