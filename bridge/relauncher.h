#pragma once

#include "platform/main_loop.h"
#include "platform/process.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Bridge::Relauncher {

// Waits for the old process to end, then opens the bundle again. The process ID and the
// path arrive as $1 and $2, never as part of the script's text.
inline constexpr const char* script =
    "while /bin/kill -0 \"$1\" 2>/dev/null; do /bin/sleep 0.2; done; /usr/bin/open \"$2\"";
inline constexpr const char* shell = "/bin/sh";

// True when the program runs from an application bundle (a path ending in ".app").
bool canRelaunch(Platform::Process& process);

// The shell's arguments for the relaunch of `processID` from `bundlePath`.
std::vector<std::string> shellArguments(std::int32_t processID, const std::string& bundlePath);

// Starts the detached relaunch script and asks the main loop to end. False, with nothing
// started and nothing ended, when the program has no bundle or the script cannot start.
bool relaunch(Platform::Process& process, Platform::MainLoop& mainLoop);

} // namespace Bridge::Relauncher
