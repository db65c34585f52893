#pragma once

#include "platform/pasteboard.h"

#include <memory>
#include <string>
#include <vector>

namespace Platform {

// Keeps serving clipboard contents after this process has gone, the way selection tools do:
// a child process of its own, on a connection of its own, owns CLIPBOARD (or PRIMARY) with
// exactly these targets and exits as soon as another client takes it.
class X11ClipboardKeeper {
public:
    struct Target {
        std::string name;
        unsigned long type; // atoms of the parent's display; atoms are server-wide
        int format;
        std::shared_ptr<const Bytes> data; // format 32: 4 bytes per item
    };

    // Starts the child and waits (at most `timeout`) until it owns the clipboard. False when
    // it could not; the caller's contents are then lost with it.
    static bool spawn(const std::string& displayName, const std::vector<Target>& targets,
                      std::chrono::milliseconds timeout,
                      const std::string& selection = "CLIPBOARD");
};

} // namespace Platform
