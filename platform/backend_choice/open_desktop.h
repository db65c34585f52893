#pragma once

#include "platform/desktop.h"
#include "platform/main_loop.h"
#include "platform/subscription.h"

#include <functional>

#include <memory>

namespace Platform {

// The best desktop this process can reach, from the backends built in: X11 when a display
// opens with what it needs, the headless desktop otherwise (every query answers absent or
// false). Never null. Call it on the thread that will run the main loop. Run mode and
// `check` both ask here, so they always see the same desktop.
std::unique_ptr<Desktop> openDesktop();

// For a desktop openDesktop() gave when nothing better could be opened (no display yet):
// calls `handler` on `loop`, once, when a better one can be opened now, checking every
// second. Nothing to watch for any other desktop.
Subscription watchForBetterDesktop(Desktop& desktop, MainLoop& loop, std::function<void()> handler);

} // namespace Platform
