#include "bridge/focus_watcher.h"

#include "bridge/focus_probe.h"

namespace Bridge {

bool FocusWatcher::watch(std::int32_t processID) {
    if (watched_ == processID) return true;
    stop();
    accessibility_.setMessagingTimeout(FocusProbe::messagingTimeout);
    // The subscription dies with the watcher (destruction stops it), so `this` stays valid.
    auto subscription = accessibility_.observeFocusChanges(processID, [this] {
        if (onFocusChanged) onFocusChanged();
    });
    if (!subscription) return false;
    subscription_ = std::move(subscription);
    watched_ = processID;
    return true;
}

void FocusWatcher::stop() {
    subscription_.reset();
    watched_.reset();
}

} // namespace Bridge
