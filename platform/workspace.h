#pragma once

#include "platform/subscription.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Platform {

// An application is known by its identifier; a process id comes with it only where the
// system tells one (X11 mostly does; a Wayland compositor gives an app id and often no pid).
struct RunningApplication {
    std::optional<std::int32_t> processID;
    // The application's identifier, when it has one (on X11: the GTK application id, else
    // the class of WM_CLASS; on Wayland: the app id).
    std::optional<std::string> bundleID;

    bool operator==(const RunningApplication&) const = default;
};

class Workspace {
public:
    virtual ~Workspace() = default;
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // `handler` runs on the main loop each time an application becomes active, with that
    // application (absent when the system does not say which).
    virtual Subscription
    observeActivations(std::function<void(const std::optional<RunningApplication>&)> handler) = 0;
};

} // namespace Platform
