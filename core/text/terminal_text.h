#pragma once

#include <string>
#include <string_view>

namespace Core::TerminalText {

// Control characters other than tab and line feed become "\u{HEX}", so text from a file or
// another program cannot drive the terminal it is printed to.
std::string escape(std::string_view text);

} // namespace Core::TerminalText
