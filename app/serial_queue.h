#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace App {

// One thread running submitted blocks one at a time, in submission order.
class SerialQueue {
public:
    using Block = std::function<void()>;

    explicit SerialQueue(std::string label);
    // Lets the running block finish, drops the queued ones. May run on the queue itself
    // (its last owner released by a block): the thread then finishes on its own.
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
    // Shared with the thread, so the thread never touches a destroyed queue.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Block> blocks;
        bool running = false;
        bool stopping = false;
    };
    static void loop(const std::shared_ptr<State>& state);

    std::string label_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_;
};

} // namespace App
