#pragma once

#include <functional>
#include <utility>

namespace Platform {

// Ownership of a registration (a notification handler, an observer, a timer). Dropping it
// cancels the registration; once the cancellation has run on the main loop's thread, the
// handler is never called again, so a handler may safely refer to the subscription's owner.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    bool isActive() const { return static_cast<bool>(cancel_); }

    void cancel() {
        if (auto f = std::exchange(cancel_, {})) f();
    }

private:
    std::function<void()> cancel_;
};

} // namespace Platform
