#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Vantrel {

// One thread running submitted blocks one at a time, in submission order.
class SerialQueue {
public:
    using Block = std::function<void()>;

    explicit SerialQueue(std::string label);
    // Lets the running block finish, drops the queued ones.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Never waits for the queue.
    void async(Block block);
    const std::string& label() const { return label_; }
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
    // Nothing queued and nothing running.
    bool isIdle() const;

private:
    void loop();

    std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Block> blocks_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace Vantrel
