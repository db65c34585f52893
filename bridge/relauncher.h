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

// True when the program runs from an application bundle (a path ending in ".app"): "Restart
// Vantrel" is then always offered. A bare executable (Linux) relaunches too, but offers it
// only when a restart is required.
bool canRelaunch(Platform::Process& process);

// The shell's arguments for the relaunch of `processID` from `bundlePath`.
std::vector<std::string> shellArguments(std::int32_t processID, const std::string& bundlePath);

// Starts the program anew and asks the main loop to end. From a bundle, the detached script
// reopens it once this process has ended; a bare executable is started again with the same
// arguments once run mode has ended, in this very process (Process::requestRestart: no
// shell, nothing of the arguments reinterpreted). False, with nothing started and nothing
// ended, when the script cannot start.
bool relaunch(Platform::Process& process, Platform::MainLoop& mainLoop);

} // namespace Bridge::Relauncher
