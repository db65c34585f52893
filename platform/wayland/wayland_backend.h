#pragma once

#include "platform/desktop_backend.h"

namespace Platform {

// The Wayland backend's row in the table the desktop is chosen from.
DesktopBackend waylandBackend();

} // namespace Platform
