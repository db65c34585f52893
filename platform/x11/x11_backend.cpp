/*
 * Builds the X11 row from X11Platform's functions; its opener accepts a note to fit the signature
 * and ignores it.
 */
#include "platform/x11/x11_backend.h"

#include "platform/x11/x11_platform.h"
#include "platform/x11/x11_texts.h"

namespace Platform {

DesktopBackend x11Backend() {
    return {
        "x11", X11Platform::readiness,
        [](const DesktopBackend::Note&) { return std::unique_ptr<Desktop>(X11Platform::open()); },
        x11Texts};
}

} // namespace Platform
