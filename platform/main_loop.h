#pragma once

#include "platform/subscription.h"

#include <chrono>
#include <functional>

namespace Platform {

// The main thread's loop: it runs tap callbacks, notifications, timers and every pasteboard
// access.
class MainLoop {
public:
    using Task = std::function<void()>;

    virtual ~MainLoop() = default;
    // Runs until terminate(). Main thread only.
    virtual void run() = 0;
    // Makes run() return. Any thread.
    virtual void terminate() = 0;
    // Queues `task` to run on the main loop. Any thread.
    virtual void post(Task task) = 0;
    // Runs `task` on the main loop and waits for it. Never call it on the main thread
    // (asserted). False when the loop has shut down and the task did not run.
    virtual bool callSync(Task task) = 0;
    virtual bool isMainThread() const = 0;
    // Calls `task` on the main loop every `interval` until the subscription is dropped.
    virtual Subscription addRepeatingTimer(std::chrono::milliseconds interval, Task task) = 0;
    // Calls `task` on the main loop each time the process receives the POSIX signal
    // `signalNumber` (SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2), instead of the signal's
    // default action, until the subscription is dropped. Main thread only.
    virtual Subscription onSignal(int signalNumber, Task task) = 0;
};

} // namespace Platform
