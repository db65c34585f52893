#include "app/log.h"

#include "app/output.h"
#include "core/text/terminal_text.h"

#include <string>

namespace Vantrel {

void log(std::string_view message) {
    std::string line = "[vantrel] ";
    line += ExpanderCore::TerminalText::escape(message);
    line += '\n';
    writeAll(2, line);
}

} // namespace Vantrel
