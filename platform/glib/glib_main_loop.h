#pragma once

#include "platform/main_loop.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GSource GSource;

namespace Platform {

// The real main loop: GLib's default context run on the main thread, so that X connections,
// timers, posted tasks, signals and (later) D-Bus all share it. The thread that builds the
// loop is the main thread. Needs no display: run mode without one uses it too.
class GLibMainLoop final : public MainLoop {
public:
    GLibMainLoop();
    ~GLibMainLoop() override;
    GLibMainLoop(const GLibMainLoop&) = delete;
    GLibMainLoop& operator=(const GLibMainLoop&) = delete;

    void run() override;
    void terminate() override;
    void post(Task task) override;
    bool callSync(Task task) override;
    bool isMainThread() const override;
    Subscription addRepeatingTimer(std::chrono::milliseconds interval, Task task) override;
    Subscription onSignal(int signalNumber, Task task) override;

    // Calls `task` once after `delay` unless the subscription is dropped first.
    Subscription addTimeout(std::chrono::milliseconds delay, Task task);
    // Runs `dispatch` on the loop whenever `fd` is readable or `pending` says that events
    // already sit in the client library's queue (Xlib and xcb read ahead). Main thread only.
    Subscription watchConnection(int fd, std::function<bool()> pending, Task dispatch);
    // Runs what is ready without blocking; for callers that wait on the main thread.
    void iterateOnce();

    GMainContext* context() const { return context_; }

private:
    enum class State { idle, running, stopped };

    static int drain(void* self);
    void runQueued();

    GMainContext* context_;
    GMainLoop* loop_;
    const std::thread::id mainThread_;

    std::mutex mutex_;
    std::condition_variable done_;
    std::deque<Task> tasks_;
    GSource* drainSource_ = nullptr;
    State state_ = State::idle;
    bool destroyed_ = false;
    bool terminateRequested_ = false;
};

} // namespace Platform
