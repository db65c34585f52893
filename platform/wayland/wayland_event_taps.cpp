/*
 * Fans the key listener's events out to listen-only taps. The constructor installs deliver as the
 * listener's sink and the destructor clears it, so the listener must outlive this object. Each tap
 * is shared between the list here and its handle; destroying the handle merely marks the tap, and
 * deliver erases the marked ones after a round.
 */
#include "platform/wayland/wayland_event_taps.h"

#include "platform/wayland/wayland_key_listener.h"

#include <algorithm>

namespace Platform {

struct WaylandEventTaps::Tap {
    EventMask mask;
    Callback callback;
    bool enabled = true;
    bool removed = false;
};

namespace {

class Handle final : public EventTapHandle {
public:
    explicit Handle(std::shared_ptr<WaylandEventTaps::Tap> tap) : tap_(std::move(tap)) {}
    // Since this only sets a flag, a handle can go inside its own callback, or after the
    // WaylandEventTaps itself.
    ~Handle() override { tap_->removed = true; }
    void setEnabled(bool enabled) override { tap_->enabled = enabled; }
    bool isEnabled() const override { return tap_->enabled; }

private:
    std::shared_ptr<WaylandEventTaps::Tap> tap_;
};

bool isTapDisabled(EventType type) {
    return type == EventType::tapDisabledByTimeout || type == EventType::tapDisabledByUserInput;
}

} // namespace

WaylandEventTaps::WaylandEventTaps(WaylandKeyListener& listener) : listener_(listener) {
    listener_.setSink([this](const Event& event) { deliver(event); });
}

WaylandEventTaps::~WaylandEventTaps() {
    listener_.setSink({});
}

std::unique_ptr<EventTapHandle> WaylandEventTaps::createListenOnlyTap(EventMask mask,
                                                                      Callback callback) {
    if (!listener_.listening()) return nullptr;
    auto tap = std::make_shared<Tap>(Tap{mask, std::move(callback)});
    taps_.push_back(tap);
    return std::make_unique<Handle>(std::move(tap));
}

void WaylandEventTaps::deliver(const Event& event) {
    const EventMask bit = eventMaskBit(event.type());
    // A callback may remove taps (its own too): they are dropped after the round.
    for (std::size_t i = 0; i < taps_.size(); ++i) {
        // The index and the size read anew allow a callback to add a tap: the vector may
        // reallocate, but the Tap it points to stays put.
        Tap& tap = *taps_[i];
        if (tap.removed || !tap.enabled) continue;
        // Notices that taps were disabled reach each enabled tap whatever its mask.
        if (isTapDisabled(event.type()) || (tap.mask & bit)) tap.callback(event);
    }
    std::erase_if(taps_, [](const std::shared_ptr<Tap>& tap) { return tap->removed; });
}

} // namespace Platform
