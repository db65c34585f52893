#pragma once

#include "platform/desktop.h"

#include <functional>
#include <memory>
#include <string>

namespace Platform {

// Whether this build has the Wayland desktop: libwayland, the protocols, and the X11
// backend's key translation it shares.
bool waylandDesktopBuilt();

// The Wayland desktop on the compositor named by WAYLAND_DISPLAY; null when it cannot open
// (or is not built). `seatTaken` hears, once, that another input method holds the seat.
std::unique_ptr<Desktop> openWaylandDesktop(std::function<void(const std::string&)> seatTaken);

} // namespace Platform
