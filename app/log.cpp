/*
 * Escapes only the caller's message; the prefix and closing line feed go in as written.
 */
#include "app/log.h"

#include "app/output.h"
#include "core/text/terminal_text.h"

#include <string>

namespace App {

void log(std::string_view message) {
    std::string line = "[vantrel] ";
    line += Core::TerminalText::escape(message);
    line += '\n';
    writeAll(2, line);
}

} // namespace App
