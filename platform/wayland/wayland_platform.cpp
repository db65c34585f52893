/*
 * Decides whether the Wayland desktop can run here, opens it, and supplies its texts. Readiness
 * goes from the session through the build and the compositor's globals to the services, and the
 * first check that fails gives the reason.
 */
#include "platform/wayland/wayland_platform.h"

#include "platform/wayland/wayland_compositor_survey.h"
#include "platform/wayland/wayland_desktop_available.h"
#include "platform/wayland/wayland_texts.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace Platform {

namespace {

bool inWaylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    // Either variable is enough; an empty WAYLAND_DISPLAY counts as unset.
    return (type && std::string_view(type) == "wayland") || (socket && *socket);
}

} // namespace

DesktopBackend::Readiness WaylandPlatform::readiness() {
    // Not ready, but with nothing lacking to report, since this is no Wayland session.
    if (!inWaylandSession()) return {};
    const std::optional<CompositorOffer> offer = surveyCompositor(false);
    if (!waylandDesktopBuilt()) return {false, waylandLacking(offer)};
    // Must come before the checks below, which dereference the offer.
    if (!offer) return {false, waylandNoCompositor()};
    if (!offer->hasWhatTheBackendNeeds()) return {false, waylandLacking(offer)};
    if (std::string lacking = waylandLackingServices(*offer); !lacking.empty())
        return {false, std::move(lacking)};
    // Whether another input method holds the seat is not asked here: the desktop opens
    // anyway and says so once.
    return {true, {}};
}

std::unique_ptr<Desktop> WaylandPlatform::open(const DesktopBackend::Note& seatTaken) {
    return openWaylandDesktop(seatTaken);
}

DesktopTexts WaylandPlatform::texts() {
    return waylandTexts(inWaylandSession() ? surveyCompositor(true) : std::nullopt);
}

} // namespace Platform
