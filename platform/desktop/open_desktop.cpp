#include "platform/desktop/open_desktop.h"

#include "platform/headless/headless_platform.h"
#ifdef VANTREL_WITH_X11
#include "platform/x11/x11_platform.h"
#endif

namespace Platform {

namespace {

// Tried in order; the first that opens wins. A Wayland or macOS backend is one more row.
using Opener = std::unique_ptr<Desktop> (*)();
constexpr Opener kBackends[] = {
#ifdef VANTREL_WITH_X11
    [] { return std::unique_ptr<Desktop>(X11Platform::open()); },
#endif
    [] { return std::unique_ptr<Desktop>(std::make_unique<HeadlessPlatform>()); },
};

} // namespace

std::unique_ptr<Desktop> openDesktop() {
    for (Opener open : kBackends)
        if (auto desktop = open()) return desktop;
    return nullptr; // unreachable: the headless desktop always opens
}

} // namespace Platform
