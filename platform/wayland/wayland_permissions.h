#pragma once

#include "platform/permissions.h"

namespace Platform {

class WaylandKeyListener;

// Nothing to grant on a wlroots compositor either: typing works through the listener's
// virtual keyboard, which it has once it opened; hearing keys while its input method holds
// the seat's keyboard grab (not when another input method took the seat first).
class WaylandPermissions final : public Permissions {
public:
    explicit WaylandPermissions(WaylandKeyListener& listener) : listener_(listener) {}

    bool accessibilityGranted(bool prompt) override;
    bool inputMonitoringGranted() override;
    // No prompt to show; the answer is the state now.
    bool requestInputMonitoring() override;
    bool listeningIsExclusive() const override { return true; }

private:
    WaylandKeyListener& listener_;
};

} // namespace Platform
