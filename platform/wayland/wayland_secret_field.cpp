/*
 * Answers from the text field's atomic flag, which `done` updates.
 */
#include "platform/wayland/wayland_secret_field.h"

#include "platform/wayland/wayland_text_field.h"

namespace Platform {

bool WaylandSecretField::isEnabled() {
    return field_.secret();
}

} // namespace Platform
