/*
 * Hands each tap request to X11EventTap::open with the shared loop, keyboard and post tags, adding
 * no state.
 */
#include "platform/x11/x11_event_taps.h"

#include "platform/x11/x11_event_tap.h"

namespace Platform {

std::unique_ptr<EventTapHandle> X11EventTaps::createListenOnlyTap(EventMask mask,
                                                                  Callback callback) {
    return X11EventTap::open(loop_, keyboard_, tags_, mask, std::move(callback));
}

} // namespace Platform
