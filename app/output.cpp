#include "app/output.h"

#include "core/text/terminal_text.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace Vantrel {

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void printLine(std::string_view text) {
    std::string line = ExpanderCore::TerminalText::escape(text);
    line += '\n';
    writeAll(1, line);
}

} // namespace Vantrel
