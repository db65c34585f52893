/*
 * Judges a collected offer; a taken or unasked input method slot counts as present.
 */
#include "platform/wayland/wayland_compositor_offer.h"

namespace Platform {

bool CompositorOffer::hasWhatTheBackendNeeds() const {
    return seat && virtualKeyboard && inputMethod != InputMethod::absent;
}

} // namespace Platform
