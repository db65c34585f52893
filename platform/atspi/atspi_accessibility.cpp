/*
 * Answers element queries from the focus tracker and merges two sources of focus moves, the
 * tracker's events and the backend's window activations, into one subscription. The tracker may be
 * null, so each method checks it first. A query for the front application finds its process first,
 * then takes the same path as a query by process.
 */
#include "platform/atspi/atspi_accessibility.h"

#include "platform/atspi/atspi_focus.h"

#include <memory>
#include <utility>

namespace Platform {

std::optional<AccessibilitySupport> AtspiAccessibility::support() {
    std::optional<AccessibilitySupport> now = support_;
    // Only the copy is refreshed; before setSupport() the answer stays absent even with a tracker.
    if (now && focus_) now->busReachable = focus_->available();
    return now;
}

std::optional<FocusedElement> AtspiAccessibility::focusedElement() {
    if (!focus_ || !focus_->available()) return std::nullopt;
    // The last focus event may come from an application that is no longer in front.
    const auto pid = focusedApplicationProcessID();
    if (!pid) return std::nullopt;
    return focusedElementOf(*pid);
}

std::optional<FocusedElement> AtspiAccessibility::focusedElementOf(std::int32_t processID) {
    if (!focus_ || !focus_->available()) return std::nullopt;
    return focus_->focusedElement(processID, std::chrono::milliseconds(timeoutMs_.load()));
}

std::optional<Subscription> AtspiAccessibility::observeFocusChanges(std::int32_t pid,
                                                                    std::function<void()> handler) {
    // Both sources call this one handler, so switching windows can call it twice: once for the
    // window, once for the element.
    auto shared = std::make_shared<std::function<void()>>(std::move(handler));
    // Also while the accessibility bus is away: its focus events count once it is back.
    Subscription elements =
        focus_ ? focus_->observe(pid, [shared] { (*shared)(); }) : Subscription();
    std::optional<Subscription> windows =
        observeWindowActivations([shared, pid](const std::optional<RunningApplication>& app) {
            if (app && app->processID == pid) (*shared)();
        });
    // Either source alone is enough; a missing one becomes an empty Subscription below.
    if (!focus_ && !windows) return std::nullopt;
    return Subscription(
        [elements = std::make_shared<Subscription>(std::move(elements)),
         windows = std::make_shared<Subscription>(windows ? std::move(*windows) : Subscription())] {
            elements->cancel();
            windows->cancel();
        });
}

} // namespace Platform
