/*
 * Hands blocks from async() to a worker thread through a State that both sides share, its mutex
 * guarding the deque and the two flags. Once the destructor sets stopping, async() drops what it
 * is given and loop() returns without taking another block.
 */
#include "app/serial_queue.h"

#include <pthread.h>

namespace App {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
    thread_ = std::thread([state = state_] { loop(state); });
    // Thread names are limited to 15 bytes; the label is for debuggers only.
    ::pthread_setname_np(thread_.native_handle(), label_.substr(0, 15).c_str());
}

SerialQueue::~SerialQueue() {
    // Outlives the lock below, so what the dropped blocks captured is destroyed with the mutex
    // free; a destructor among it may call async() or isIdle().
    std::deque<Block> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        dropped.swap(state_->blocks);
    }
    state_->wake.notify_all();
    if (isCurrent())
        thread_.detach();
    else
        thread_.join();
}

void SerialQueue::async(Block block) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        state_->blocks.push_back(std::move(block));
    }
    state_->wake.notify_one();
}

bool SerialQueue::isIdle() const {
    std::lock_guard lock(state_->mutex);
    return state_->blocks.empty() && !state_->running;
}

void SerialQueue::loop(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    while (true) {
        state->wake.wait(lock, [&] { return state->stopping || !state->blocks.empty(); });
        if (state->stopping) return;
        Block block = std::move(state->blocks.front());
        state->blocks.pop_front();
        // Set under the same lock as the pop, so isIdle() cannot see an empty deque before the
        // block has run.
        state->running = true;
        lock.unlock();
        block();
        block = nullptr; // release what it captured before reporting idle
        lock.lock();
        state->running = false;
    }
}

} // namespace App
