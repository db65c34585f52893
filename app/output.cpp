#include "app/output.h"

#include "core/text/terminal_text.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace App {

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
    // Standard output is buffered (flushed at exit), so a long listing is not one system
    // call per line; lines still come out whole and in order.
    std::string line = Core::TerminalText::escape(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

} // namespace App
