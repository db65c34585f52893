/*
 * Copies three environment variables into a snapshot and derives the preferred session type from
 * that copy alone.
 */
#include "platform/backend_choice/session_environment.h"

#include <cstdlib>

namespace Platform {

namespace {

std::string variable(const char* name) {
    // An unset variable gives null, which std::string must not be built from; unset and empty
    // therefore look the same.
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

SessionEnvironment SessionEnvironment::current() {
    return {variable("XDG_SESSION_TYPE"), variable("WAYLAND_DISPLAY"), variable("DISPLAY")};
}

std::string_view SessionEnvironment::preferredType() const {
    // Another type, such as "tty", falls through to the display variables. The returned view
    // points into this object and must not outlive it.
    if (sessionType == "wayland" || sessionType == "x11") return sessionType;
    if (!waylandDisplay.empty()) return "wayland";
    if (!display.empty()) return "x11";
    return {};
}

} // namespace Platform
