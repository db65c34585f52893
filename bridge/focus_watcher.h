#pragma once

#include "platform/accessibility.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace Bridge {

// Follows focus changes inside one application. Main loop thread only.
class FocusWatcher {
public:
    explicit FocusWatcher(Platform::Accessibility& accessibility) : accessibility_(accessibility) {}
    FocusWatcher(const FocusWatcher&) = delete;
    FocusWatcher& operator=(const FocusWatcher&) = delete;
    ~FocusWatcher() { stop(); }

    // True when `processID` is watched afterwards. Watching another process first drops
    // the previous subscription; a failure leaves the watcher idle.
    bool watch(std::int32_t processID);
    void stop();
    std::optional<std::int32_t> watchedProcessID() const { return watched_; }

    std::function<void()> onFocusChanged;

private:
    Platform::Accessibility& accessibility_;
    std::optional<Platform::Subscription> subscription_;
    std::optional<std::int32_t> watched_;
};

} // namespace Bridge
