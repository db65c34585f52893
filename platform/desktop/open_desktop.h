#pragma once

#include "platform/desktop.h"

#include <memory>

namespace Platform {

// The best desktop this process can reach, from the backends built in: X11 when a display
// opens with what it needs, the headless desktop otherwise (every query answers absent or
// false). Never null. Call it on the thread that will run the main loop. Run mode and
// `check` both ask here, so they always see the same desktop.
std::unique_ptr<Desktop> openDesktop();

} // namespace Platform
