#pragma once

#include "platform/event_taps.h"

#include <memory>
#include <vector>

namespace Platform {

class WaylandKeyListener;

// Listen-only taps over the listener's keyboard grab. The grab hears keys only: pointer
// clicks never reach a tap here. Null while the grab is not ours (another input method holds
// the seat). Main thread only.
class WaylandEventTaps final : public EventTaps {
public:
    explicit WaylandEventTaps(WaylandKeyListener& listener);
    ~WaylandEventTaps() override;

    // The compositor does not hand the grab the keys of our own virtual keyboard, nor tell
    // when an application takes a paste.
    bool reportsOwnEvents() const override { return false; }
    std::unique_ptr<EventTapHandle> createListenOnlyTap(EventMask mask, Callback callback) override;

    struct Tap;

private:
    void deliver(const Event& event);

    WaylandKeyListener& listener_;
    std::vector<std::shared_ptr<Tap>> taps_;
};

} // namespace Platform
