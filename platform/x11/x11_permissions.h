#pragma once

#include "platform/permissions.h"

namespace Platform {

// On X11 there is nothing to grant: posting works when the display offers XTEST, listening
// when it offers RECORD. Without a reachable display both are missing.
class X11Permissions final : public Permissions {
public:
    bool accessibilityGranted(bool prompt) override;
    bool inputMonitoringGranted() override;
    // X11 has no prompt to show; the answer is the state now.
    bool requestInputMonitoring() override;

private:
    // A server never loses an extension, so a yes is kept: the once-a-second poll then
    // costs nothing instead of two connections.
    bool hasXTest_ = false;
    bool hasRecord_ = false;
};

// Whether the display named by DISPLAY can be opened and offers the extension.
bool x11DisplayHasExtension(const char* extension);

} // namespace Platform
