#include "platform/wayland/wayland_compositor_survey.h"

namespace Platform {

// Built without libwayland: no compositor is ever asked.
std::optional<CompositorOffer> surveyCompositor(bool) {
    return std::nullopt;
}

} // namespace Platform
