#pragma once

#include "platform/desktop_texts.h"
#include "platform/wayland/wayland_compositor_offer.h"

#include <optional>
#include <string>

namespace Platform {

// What a person is told about a Wayland session, in the process language, from what the
// compositor offers (nothing when none answered).

// One line for the log: what keeps the backend from opening.
std::string waylandLacking(const std::optional<CompositorOffer>& offer);

// One line for the log when WAYLAND_DISPLAY (or wayland-0) names no compositor that answers.
std::string waylandNoCompositor();

// One line for the log when the compositor lets Vantrel listen and type but lacks what the
// clipboard or the active window's app id need; empty when it has both.
std::string waylandLackingServices(const CompositorOffer& offer);

// Said once when another input method holds the seat the backend would listen on, with what
// the user can do about it.
std::string waylandInputMethodTaken();

// `check`'s guidance, with what the compositor offers, item by item.
DesktopTexts waylandTexts(const std::optional<CompositorOffer>& offer);

} // namespace Platform
