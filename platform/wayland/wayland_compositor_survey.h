#pragma once

#include "platform/wayland/wayland_compositor_offer.h"

#include <optional>

namespace Platform {

// Asks the compositor named by WAYLAND_DISPLAY (or wayland-0) what it offers. With
// `askInputMethod` an input method is created on the seat to see whether it is free, and
// destroyed at once: too intrusive to repeat every second, so readiness leaves it out.
// Nothing when no compositor answers within a second, or when the build has no libwayland.
std::optional<CompositorOffer> surveyCompositor(bool askInputMethod);

} // namespace Platform
