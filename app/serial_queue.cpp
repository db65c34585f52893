#include "app/serial_queue.h"

#include <pthread.h>

namespace Vantrel {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
    thread_ = std::thread([this] { loop(); });
    // Thread names are limited to 15 bytes; the label is for debuggers only.
    ::pthread_setname_np(thread_.native_handle(), label_.substr(0, 15).c_str());
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        blocks_.clear();
    }
    wake_.notify_all();
    // The last owner may be a block running on this very queue.
    if (isCurrent())
        thread_.detach();
    else
        thread_.join();
}

void SerialQueue::async(Block block) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        blocks_.push_back(std::move(block));
    }
    wake_.notify_one();
}

bool SerialQueue::isIdle() const {
    std::lock_guard lock(mutex_);
    return blocks_.empty() && !running_;
}

void SerialQueue::loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !blocks_.empty(); });
        if (stopping_) return;
        Block block = std::move(blocks_.front());
        blocks_.pop_front();
        running_ = true;
        lock.unlock();
        block();
        block = nullptr; // release what it captured before reporting idle
        lock.lock();
        running_ = false;
    }
}

} // namespace Vantrel
