#pragma once

#include <chrono>
#include <functional>

namespace Platform {

// Runs `serve` in a child process that outlives us, the way selection tools keep serving a
// clipboard: its own session, no terminal, none of our files but `ready` (the instance lock
// above all: a new Vantrel must be able to start), default signal handling. `serve` writes
// one byte to `ready` once it serves, and must end the child with _exit (exit() would run the
// parent's clean-up in this copy of it). Waits at most `timeout` for that byte; false, and the
// child killed, when it does not come.
bool startDetachedChild(const std::function<void(int ready)>& serve,
                        std::chrono::milliseconds timeout);

} // namespace Platform
