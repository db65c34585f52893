#pragma once

namespace Platform {

// The two privacy permissions the expander depends on. On Linux, Accessibility means that
// events can be posted (XTEST) and Input Monitoring that keys can be heard (RECORD); nothing
// prompts, the answers follow the display.
class Permissions {
public:
    virtual ~Permissions() = default;
    // With `prompt`, also asks the system to prompt the user; the result is the state now.
    virtual bool accessibilityGranted(bool prompt) = 0;
    virtual bool inputMonitoringGranted() = 0;
    virtual bool requestInputMonitoring() = 0;
    // Hearing keys here shuts out every other listener (one input method per Wayland seat):
    // while one instance of ours runs, another finds Input Monitoring missing.
    virtual bool listeningIsExclusive() const { return false; }
};

} // namespace Platform
