// Owns CLIPBOARD with the given targets until another client takes it:
//   x11_clipboard_owner TYPE=FILE... ; prints "ready" once it owns the selection.
#include "platform/glib/glib_main_loop.h"
#include "platform/x11/x11_pasteboard.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    Platform::GLibMainLoop loop;
    auto pasteboard = Platform::X11Pasteboard::open(loop);
    if (!pasteboard) return 1;
    Platform::PasteboardItem item;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto eq = arg.rfind('='); // types may hold '=' themselves
        if (eq == std::string::npos) return 2;
        std::ifstream in(arg.substr(eq + 1), std::ios::binary);
        Platform::Bytes bytes((std::istreambuf_iterator<char>(in)), {});
        item.representations.emplace_back(arg.substr(0, eq), std::move(bytes));
    }
    pasteboard->clearContents();
    if (!pasteboard->writeItems({item})) return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    auto poll = loop.addRepeatingTimer(std::chrono::milliseconds(50), [&] {
        if (!pasteboard->ownsClipboard()) loop.terminate();
    });
    loop.run();
    return 0;
}
