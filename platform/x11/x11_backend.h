#pragma once

#include "platform/desktop_backend.h"

namespace Platform {

// The X11 backend's row in the table the desktop is chosen from.
DesktopBackend x11Backend();

} // namespace Platform
