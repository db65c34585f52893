/*
 * Keeps a mutex-guarded queue of tasks and runs them one at a time on the thread that built the
 * loop. Posted tasks, signal handlers and callSync requests all go through that queue; timer tasks
 * are instead called directly by advance, between two drainings of it. Tasks are taken out under
 * the lock but run without it, so they may post, add timers or ask for termination themselves.
 * run, runWhile and runUntilIdle differ only in when they stop.
 */
#include "platform/sim/sim_main_loop.h"

#include <cassert>
#include <exception>
#include <memory>

namespace Platform {

SimMainLoop::SimMainLoop(SimClock& clock)
    : clock_(clock), mainThread_(std::this_thread::get_id()) {}

SimMainLoop::~SimMainLoop() {
    shutdown();
}

bool SimMainLoop::popTask(Task& task) {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
    return true;
}

void SimMainLoop::run() {
    assert(isMainThread());
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            // The condition is checked before sleeping, so a task or a terminate() that came
            // before run() is not missed.
            wake_.wait(lock, [&] { return !tasks_.empty() || terminateRequested_ || shutDown_; });
            // An empty queue is the only way out, so tasks queued before terminate(), and those
            // they queue in turn, still run. Clearing the request lets a later run() start afresh.
            if (tasks_.empty()) {
                terminateRequested_ = false;
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

void SimMainLoop::terminate() {
    std::lock_guard lock(mutex_);
    terminateRequested_ = true;
    wake_.notify_all();
}

void SimMainLoop::post(Task task) {
    std::lock_guard lock(mutex_);
    if (shutDown_) return;
    tasks_.push_back(std::move(task));
    wake_.notify_all();
}

bool SimMainLoop::callSync(Task task) {
    assert(!isMainThread() && "callSync on the main thread would wait for itself");
    // Where assertions are compiled out, the task runs in place, since waiting here would block
    // the very thread that has to run it.
    if (isMainThread()) {
        task();
        return true;
    }
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool ran = false;
    };
    auto state = std::make_shared<State>();
    {
        std::lock_guard lock(mutex_);
        if (shutDown_) return false;
        tasks_.push_back([state, &task] {
            task();
            std::lock_guard stateLock(state->mutex);
            state->ran = true;
            state->done.notify_all();
        });
        wake_.notify_all();
    }
    std::unique_lock stateLock(state->mutex);
    for (;;) {
        // Tested before shutDown_, so a task that has completed is reported as run even if the
        // loop was shut down right after.
        if (state->ran) return true;
        {
            std::lock_guard lock(mutex_);
            if (shutDown_) return false;
        }
        // shutdown() signals wake_ and not this condition, so the wait is cut into 10 ms slices to
        // notice it.
        state->done.wait_for(stateLock, std::chrono::milliseconds(10));
    }
}

bool SimMainLoop::isMainThread() const {
    return std::this_thread::get_id() == mainThread_;
}

Subscription SimMainLoop::addRepeatingTimer(std::chrono::milliseconds interval, Task task) {
    std::lock_guard lock(mutex_);
    auto id = nextTimerId_++;
    auto step = std::chrono::microseconds(interval);
    // A step of zero would leave the timer due at the same instant for ever, and advance() would
    // never finish.
    if (step.count() <= 0) step = std::chrono::microseconds(1);
    timers_.emplace(id, Timer{step, clock_.now() + step, std::move(task)});
    return Subscription([this, id] {
        std::lock_guard lock(mutex_);
        timers_.erase(id);
    });
}

Subscription SimMainLoop::onSignal(int signalNumber, Task task) {
    std::lock_guard lock(mutex_);
    auto id = nextTimerId_++;
    signalHandlers_.emplace(id, SignalHandler{signalNumber, std::move(task)});
    return Subscription([this, id] {
        std::lock_guard lock(mutex_);
        signalHandlers_.erase(id);
    });
}

void SimMainLoop::deliverSignal(int signalNumber) {
    std::lock_guard lock(mutex_);
    // The handler is copied into the queue, so it stays registered for the next signal, and a copy
    // already queued runs even if the subscription ends first.
    for (auto& [id, handler] : signalHandlers_)
        if (handler.signalNumber == signalNumber) tasks_.push_back(handler.task);
    wake_.notify_all();
}

std::size_t SimMainLoop::runUntilIdle() {
    std::size_t count = 0;
    Task task;
    while (popTask(task)) {
        task();
        ++count;
    }
    return count;
}

// Goes from one due time to the next instead of jumping to the target, so each task sees the clock
// at its own time. With timers of 10 ms and 25 ms started at 0, advancing by 30 ms fires them at
// 10, 20, 25 and 30.
void SimMainLoop::advance(std::chrono::microseconds duration) {
    const auto target = clock_.now() + duration;
    for (;;) {
        runUntilIdle();
        Task task;
        std::chrono::microseconds when{};
        {
            std::lock_guard lock(mutex_);
            auto due = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it)
                if (it->second.next <= target &&
                    (due == timers_.end() || it->second.next < due->second.next))
                    due = it;
            if (due == timers_.end()) break;
            when = due->second.next;
            // Rescheduled from the due time before the task runs: the period does not drift, and
            // the task may cancel its own timer because the map entry is no longer used
            // afterwards.
            due->second.next += due->second.interval;
            task = due->second.task;
        }
        clock_.advanceTo(when);
        task();
    }
    clock_.advanceTo(target);
    runUntilIdle();
}

void SimMainLoop::runWhile(const std::function<void()>& work) {
    assert(isMainThread());
    std::exception_ptr failure;
    bool done = false; // guarded by mutex_
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            // An exception leaving a thread's function would end the process, so it is kept here
            // and read only after join().
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        done = true;
        wake_.notify_all();
    });
    // Not run(): a terminate() asked for meanwhile belongs to whoever runs the loop next.
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !tasks_.empty() || done || shutDown_; });
            // `done` alone does not end the loop: tasks the worker queued before finishing are run
            // first.
            if (tasks_.empty()) break;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
    worker.join();
    runUntilIdle();
    if (failure) std::rethrow_exception(failure);
}

bool SimMainLoop::hasPendingTerminate() const {
    std::lock_guard lock(mutex_);
    return terminateRequested_;
}

void SimMainLoop::shutdown() {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    tasks_.clear();
    wake_.notify_all();
}

} // namespace Platform
