#include "platform/glib/glib_main_loop.h"

#include <cassert>
#include <glib.h>
#include <memory>

namespace Platform {

GLibMainLoop::GLibMainLoop()
    : context_(g_main_context_ref(g_main_context_default())),
      loop_(g_main_loop_new(context_, FALSE)), mainThread_(std::this_thread::get_id()) {}

GLibMainLoop::~GLibMainLoop() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        tasks_.clear();
    }
    done_.notify_all();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void GLibMainLoop::run() {
    {
        std::lock_guard lock(mutex_);
        closed_ = false;
    }
    g_main_loop_run(loop_);
}

void GLibMainLoop::terminate() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    done_.notify_all();
    g_main_loop_quit(loop_);
}

int GLibMainLoop::drain(void* self) {
    static_cast<GLibMainLoop*>(self)->runQueued();
    return G_SOURCE_REMOVE;
}

void GLibMainLoop::runQueued() {
    std::deque<Task> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
        drainScheduled_ = false;
    }
    for (Task& task : batch)
        task();
}

void GLibMainLoop::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        if (drainScheduled_) return;
        drainScheduled_ = true;
    }
    // One source drains everything queued, so tasks keep their order.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, &GLibMainLoop::drain, this, nullptr);
    g_source_attach(source, context_);
    g_source_unref(source);
}

bool GLibMainLoop::callSync(Task task) {
    assert(!isMainThread() && "callSync on the main thread would wait for itself");
    if (isMainThread()) return false;
    struct State {
        bool finished = false;
    };
    auto state = std::make_shared<State>();
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
    }
    post([this, state, task = std::move(task)] {
        task();
        {
            std::lock_guard lock(mutex_);
            state->finished = true;
        }
        done_.notify_all();
    });
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return state->finished || closed_; });
    return state->finished;
}

bool GLibMainLoop::isMainThread() const {
    return std::this_thread::get_id() == mainThread_;
}

Subscription GLibMainLoop::addRepeatingTimer(std::chrono::milliseconds interval, Task task) {
    const auto ms = static_cast<guint>(interval.count() > 0 ? interval.count() : 1);
    GSource* source = g_timeout_source_new(ms);
    auto* heapTask = new Task(std::move(task));
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<Task*>(data))();
            return G_SOURCE_CONTINUE;
        },
        heapTask, [](gpointer data) { delete static_cast<Task*>(data); });
    g_source_attach(source, context_);
    // Destroying the source from the main thread guarantees no later dispatch.
    return Subscription([source] {
        g_source_destroy(source);
        g_source_unref(source);
    });
}

} // namespace Platform
