#pragma once

#include "platform/main_loop.h"
#include "platform/sim/sim_clock.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace Platform {

// The simulated main loop. Its main thread is the one that built it. Tests drive it either
// by runUntilIdle()/advance() or by run(), and runWhile() runs work on a second thread (as
// the controller's work queue would) while the loop serves that thread's callSync requests.
// Timers fire in virtual time, only from advance().
class SimMainLoop final : public MainLoop {
public:
    explicit SimMainLoop(SimClock& clock);
    ~SimMainLoop() override;

    void run() override;
    void terminate() override;
    void post(Task task) override;
    bool callSync(Task task) override;
    bool isMainThread() const override;
    Subscription addRepeatingTimer(std::chrono::milliseconds interval, Task task) override;
    Subscription onSignal(int signalNumber, Task task) override;

    // As if the process received `signalNumber`: queues the handlers registered for it.
    void deliverSignal(int signalNumber);

    // Runs queued tasks, including those they queue, until none is left; returns how many ran.
    std::size_t runUntilIdle();
    // Moves virtual time forward, firing due timers in order, and runs what they queue.
    void advance(std::chrono::microseconds duration);
    // Runs `work` on a new thread while this thread runs the loop; returns when `work` has
    // finished and the loop is idle. An exception thrown by `work` is rethrown here.
    void runWhile(const std::function<void()>& work);
    // Whether terminate() was asked for and run() has not yet returned for it.
    bool hasPendingTerminate() const;
    // After this, callSync returns false at once and queued tasks are dropped.
    void shutdown();

private:
    struct Timer {
        std::chrono::microseconds interval;
        std::chrono::microseconds next;
        Task task;
    };

    bool popTask(Task& task);

    SimClock& clock_;
    const std::thread::id mainThread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    bool terminateRequested_ = false;
    bool shutDown_ = false;
    struct SignalHandler {
        int signalNumber;
        Task task;
    };
    std::map<std::uint64_t, Timer> timers_;
    std::map<std::uint64_t, SignalHandler> signalHandlers_;
    std::uint64_t nextTimerId_ = 1;
};

} // namespace Platform
