#pragma once

#include <string_view>

namespace App {

// The program's only logger: "[vantrel] " + the message made terminal-safe + a line feed,
// in one write to standard error so lines from two threads never interleave.
void log(std::string_view message);

} // namespace App
