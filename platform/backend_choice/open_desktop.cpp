#include "platform/backend_choice/open_desktop.h"

#include "platform/headless/headless_platform.h"

#include <chrono>
#include <iterator>
#include <memory>
#ifdef VANTREL_WITH_X11
#include "platform/x11/x11_platform.h"
#endif

namespace Platform {

namespace {

// Tried in order; the first that opens wins. A Wayland or macOS backend is one more row.
struct Backend {
    std::unique_ptr<Desktop> (*open)();
    // Cheap: whether open() could succeed now.
    bool (*available)();
};
constexpr Backend kBackends[] = {
#ifdef VANTREL_WITH_X11
    {[] { return std::unique_ptr<Desktop>(X11Platform::open()); }, X11Platform::canOpen},
#endif
    {[] { return std::unique_ptr<Desktop>(std::make_unique<HeadlessPlatform>()); },
     [] { return true; }},
};

} // namespace

std::unique_ptr<Desktop> openDesktop() {
    for (const Backend& backend : kBackends)
        if (auto desktop = backend.open()) return desktop;
    return nullptr; // unreachable: the headless desktop always opens
}

Subscription watchForBetterDesktop(Desktop& desktop, MainLoop& loop,
                                   std::function<void()> handler) {
    if (!dynamic_cast<HeadlessPlatform*>(&desktop)) return {};
    auto fired = std::make_shared<bool>(false);
    return loop.addRepeatingTimer(std::chrono::seconds(1), [fired, handler = std::move(handler)] {
        if (*fired) return;
        for (const Backend& backend : kBackends) {
            if (&backend == &kBackends[std::size(kBackends) - 1]) break; // the headless one
            if (backend.available()) {
                *fired = true;
                handler();
                return;
            }
        }
    });
}

} // namespace Platform
