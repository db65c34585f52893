#include "platform/wayland/wayland_platform.h"

#include "platform/wayland/wayland_compositor_survey.h"
#include "platform/wayland/wayland_texts.h"

#include <cstdlib>
#include <string_view>

namespace Platform {

namespace {

bool inWaylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    return (type && std::string_view(type) == "wayland") || (socket && *socket);
}

} // namespace

DesktopBackend::Readiness WaylandPlatform::readiness() {
    if (!inWaylandSession()) return {};
    return {false, waylandLacking(surveyCompositor(false))};
}

std::unique_ptr<Desktop> WaylandPlatform::open() {
    return nullptr;
}

DesktopTexts WaylandPlatform::texts() {
    return waylandTexts(inWaylandSession() ? surveyCompositor(true) : std::nullopt);
}

} // namespace Platform
