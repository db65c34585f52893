/*
 * Runs the program's main loop on GLib's default context and lets other threads hand work to it.
 * Posted tasks gather in one queue under mutex_, and a single idle source drains them in order on
 * the loop's thread; callSync builds on post and waits on done_ for its task. Timers, signals and
 * watched connections are GLib sources, each removed through the Subscription it returns.
 */
#include "platform/glib/glib_main_loop.h"

#include <cassert>
#include <glib-unix.h>
#include <glib.h>
#include <memory>
#include <utility>

namespace Platform {

namespace {

// A source over one connection: ready when its fd is readable or its client library has
// events queued already.
struct ConnectionSource {
    // Must stay the first member: GLib allocates the whole struct and hands back a GSource pointer
    // that is cast to it.
    GSource base;
    GPollFD poll;
    // Held by pointer because g_source_new only zero-fills the memory and runs no constructors;
    // connectionFinalize deletes both.
    std::function<bool()>* pending;
    MainLoop::Task* dispatch;
};

// Events the client library has already read no longer make the fd readable, so without this
// question the loop could sleep on them. -1 sets no time limit of its own.
gboolean connectionPrepare(GSource* source, gint* timeout) {
    auto* self = reinterpret_cast<ConnectionSource*>(source);
    *timeout = -1;
    return (*self->pending)();
}

gboolean connectionCheck(GSource* source) {
    auto* self = reinterpret_cast<ConnectionSource*>(source);
    // Hang-up and error count as ready too, so that dispatch runs and can notice a lost
    // connection.
    if (self->poll.revents & (G_IO_IN | G_IO_HUP | G_IO_ERR)) return TRUE;
    return (*self->pending)();
}

gboolean connectionDispatch(GSource* source, GSourceFunc, gpointer) {
    auto* self = reinterpret_cast<ConnectionSource*>(source);
    (*self->dispatch)();
    return G_SOURCE_CONTINUE;
}

void connectionFinalize(GSource* source) {
    auto* self = reinterpret_cast<ConnectionSource*>(source);
    delete self->pending;
    delete self->dispatch;
}

GSourceFuncs connectionFuncs = {connectionPrepare,  connectionCheck, connectionDispatch,
                                connectionFinalize, nullptr,         nullptr};

// Takes over the caller's reference to the source; cancelling the subscription releases it.
Subscription attach(GSource* source, GMainContext* context) {
    g_source_attach(source, context);
    // Destroyed on the main thread, a source is never dispatched again.
    return Subscription([source] {
        g_source_destroy(source);
        g_source_unref(source);
    });
}

// Runs `task` each time `source` fires, or only the first time unless `repeat`.
Subscription attachTask(GSource* source, MainLoop::Task task, bool repeat, GMainContext* context) {
    struct Callback {
        MainLoop::Task task;
        bool repeat;
    };
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            auto* callback = static_cast<Callback*>(data);
            const bool repeat = callback->repeat; // the task may drop its own subscription
            callback->task();
            return repeat ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
        },
        new Callback{std::move(task), repeat},
        [](gpointer data) { delete static_cast<Callback*>(data); });
    return attach(source, context);
}

} // namespace

// The constructing thread is recorded as the main thread, so construct it where run() will be
// called.
GLibMainLoop::GLibMainLoop()
    : context_(g_main_context_ref(g_main_context_default())),
      loop_(g_main_loop_new(context_, FALSE)), mainThread_(std::this_thread::get_id()) {}

GLibMainLoop::~GLibMainLoop() {
    GSource* pendingDrain = nullptr;
    {
        std::lock_guard lock(mutex_);
        destroyed_ = true;
        tasks_.clear();
        pendingDrain = std::exchange(drainSource_, nullptr);
    }
    done_.notify_all();
    // The queued source carries a plain pointer to this object, so it must not fire after
    // destruction.
    if (pendingDrain) {
        g_source_destroy(pendingDrain);
        g_source_unref(pendingDrain);
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void GLibMainLoop::run() {
    assert(isMainThread());
    {
        std::lock_guard lock(mutex_);
        // GLib forgets a quit that comes before g_main_loop_run. The flag carries such a terminate
        // over to here, where it is used up and the loop is not entered.
        if (std::exchange(terminateRequested_, false)) return;
        state_ = State::running;
    }
    g_main_loop_run(loop_);
    {
        std::lock_guard lock(mutex_);
        state_ = State::stopped;
        terminateRequested_ = false;
    }
    // Nobody will serve a waiting caller any more: let it go.
    done_.notify_all();
}

void GLibMainLoop::terminate() {
    {
        std::lock_guard lock(mutex_);
        terminateRequested_ = true;
    }
    g_main_loop_quit(loop_);
}

int GLibMainLoop::drain(void* self) {
    static_cast<GLibMainLoop*>(self)->runQueued();
    return G_SOURCE_REMOVE;
}

// Tasks run without the lock, so they may post. With A and B queued and A posting C, this batch
// runs A and B; drainSource_ is already cleared, so C gets a new source and a later turn.
void GLibMainLoop::runQueued() {
    std::deque<Task> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
        if (drainSource_) g_source_unref(std::exchange(drainSource_, nullptr));
    }
    for (Task& task : batch)
        task();
}

void GLibMainLoop::post(Task task) {
    std::lock_guard lock(mutex_);
    if (destroyed_) return;
    tasks_.push_back(std::move(task));
    if (drainSource_) return;
    // One source drains everything queued, so tasks keep their order.
    drainSource_ = g_idle_source_new();
    // Idle sources default to a lower priority, at which busy timers and connections could keep
    // posted tasks waiting.
    g_source_set_priority(drainSource_, G_PRIORITY_DEFAULT);
    g_source_set_callback(drainSource_, &GLibMainLoop::drain, this, nullptr);
    g_source_attach(drainSource_, context_);
}

// Runs `task` on the main thread and returns true once it has finished, false if it will not run.
// The flags in Done are guarded by mutex_ and shared, because the queued task can outlive this
// call.
bool GLibMainLoop::callSync(Task task) {
    assert(!isMainThread() && "callSync on the main thread would wait for itself");
    if (isMainThread()) return false;
    struct Done {
        bool started = false;
        bool ran = false;
        bool abandoned = false;
    };
    auto done = std::make_shared<Done>();
    {
        std::lock_guard lock(mutex_);
        if (destroyed_ || state_ == State::stopped) return false;
    }
    post([this, done, task = std::move(task)] {
        {
            std::lock_guard lock(mutex_);
            // The caller has left: the task may refer to its stack.
            if (done->abandoned) return;
            done->started = true;
        }
        task();
        std::lock_guard lock(mutex_);
        done->ran = true;
        done_.notify_all();
    });
    std::unique_lock lock(mutex_);
    // A stopped loop releases the caller only while the task has not started. Once started it may
    // be using the caller's stack, so the wait goes on until it has run.
    done_.wait(lock, [&] {
        return done->ran || ((destroyed_ || state_ == State::stopped) && !done->started);
    });
    if (!done->ran) done->abandoned = true;
    return done->ran;
}

bool GLibMainLoop::isMainThread() const {
    return std::this_thread::get_id() == mainThread_;
}

Subscription GLibMainLoop::addRepeatingTimer(std::chrono::milliseconds interval, Task task) {
    // Zero or less becomes 1 ms; a repeating timer of 0 would be ready on every turn and keep the
    // loop spinning.
    const auto ms = static_cast<guint>(interval.count() > 0 ? interval.count() : 1);
    return attachTask(g_timeout_source_new(ms), std::move(task), true, context_);
}

// The task runs as an ordinary loop callback, not inside the signal handler, so it is not limited
// to async-signal-safe calls.
Subscription GLibMainLoop::onSignal(int signalNumber, Task task) {
    return attachTask(g_unix_signal_source_new(signalNumber), std::move(task), true, context_);
}

Subscription GLibMainLoop::addTimeout(std::chrono::milliseconds delay, Task task) {
    // Zero or less fires on the next turn, which is harmless for a timer that runs once.
    const auto ms = static_cast<guint>(delay.count() > 0 ? delay.count() : 0);
    return attachTask(g_timeout_source_new(ms), std::move(task), false, context_);
}

// The fd stays the caller's: removing the watch does not close it.
Subscription GLibMainLoop::watchConnection(int fd, std::function<bool()> pending, Task dispatch) {
    GSource* source = g_source_new(&connectionFuncs, sizeof(ConnectionSource));
    auto* self = reinterpret_cast<ConnectionSource*>(source);
    self->poll.fd = fd;
    self->poll.events = G_IO_IN | G_IO_HUP | G_IO_ERR;
    self->poll.revents = 0;
    self->pending = new std::function<bool()>(std::move(pending));
    self->dispatch = new Task(std::move(dispatch));
    g_source_add_poll(source, &self->poll);
    return attach(source, context_);
}

void GLibMainLoop::iterateOnce() {
    // FALSE means it does not wait: with nothing ready it returns at once.
    g_main_context_iteration(context_, FALSE);
}

} // namespace Platform
