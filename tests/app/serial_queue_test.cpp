#include "app/serial_queue.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace VantrelTest {
namespace {

using App::SerialQueue;

void waitUntilIdle(const SerialQueue& q) {
    while (!q.isIdle())
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

TEST(SerialQueue, RunsBlocksOneAtATimeInOrder) {
    SerialQueue q("test.queue");
    std::vector<int> order;
    std::atomic<int> inside{0};
    bool overlapped = false;
    for (int i = 0; i < 200; ++i)
        q.async([&, i] {
            if (inside.fetch_add(1) != 0) overlapped = true;
            order.push_back(i);
            inside.fetch_sub(1);
        });
    waitUntilIdle(q);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
}

TEST(SerialQueue, SurvivesBeingReleasedByItsOwnBlock) {
    // The owner lives only in a block on its own queue, so the queue is destroyed on its
    // own thread when the block finishes.
    struct Owner {
        SerialQueue queue{"owner.queue"};
    };
    std::atomic<bool> ran{false};
    for (int round = 0; round < 20; ++round) {
        auto owner = std::make_shared<Owner>();
        Owner* raw = owner.get();
        raw->queue.async([owner = std::move(owner), &ran]() mutable {
            ran = true;
            owner.reset();
        });
        while (!ran)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        ran = false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // let detached threads end
}

} // namespace
} // namespace VantrelTest
