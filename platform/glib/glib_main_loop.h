#pragma once

#include "platform/main_loop.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace Platform {

// The real main loop: GLib's default context, so that X connections, D-Bus and timers all
// run on one thread. Posted tasks run in the order posted.
class GLibMainLoop final : public MainLoop {
public:
    // The thread that builds it is the main thread.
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

    GMainContext* context() const { return context_; }

private:
    static int drain(void* self);
    void runQueued();

    GMainContext* context_;
    GMainLoop* loop_;
    const std::thread::id mainThread_;

    std::mutex mutex_;
    std::condition_variable done_;
    std::deque<Task> tasks_;
    bool drainScheduled_ = false;
    bool closed_ = false; // after terminate(): callSync no longer waits
};

} // namespace Platform
