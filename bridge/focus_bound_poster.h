#pragma once

#include "platform/event_poster.h"

#include <functional>
#include <optional>

namespace Bridge {

// Posts our keys only while the focus stays where an expansion began. Each key press asks
// first, so a focus that moves between two of our keys gets none of the later ones; after
// the first refusal every press is refused until the next bind(), since what the user did
// meanwhile is not known. A release goes out only with its press. One thread at a time.
class FocusBoundPoster final : public Platform::EventPoster {
public:
    explicit FocusBoundPoster(Platform::EventPoster& poster) : poster_(poster) {}

    // From now until release(), a press goes out only while `focusStays` says so and, where
    // the system can check it with the press, while the window focus is `expected`.
    void bind(std::function<bool()> focusStays,
              std::optional<Platform::WindowFocus> expected = std::nullopt);
    void release();
    // A press was refused since bind().
    bool focusLeft() const { return left_; }

    bool post(const Platform::Event& event) override;

private:
    Platform::EventPoster& poster_;
    std::function<bool()> focusStays_;
    std::optional<Platform::WindowFocus> expected_;
    bool left_ = false;
    bool pressRefused_ = false;
};

} // namespace Bridge
