#pragma once

#include <string_view>

namespace App {

// One line of command output: escaped, then a line feed, on standard output.
void printLine(std::string_view text);

// Writes every byte, retrying short writes and interruptions; errors are dropped.
void writeAll(int fd, std::string_view bytes);

} // namespace App
