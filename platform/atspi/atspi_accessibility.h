#pragma once

#include "platform/accessibility.h"
#include "platform/workspace.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace Platform {

class AtspiFocus;

// The half of the accessibility service AT-SPI answers: the focused element, its focus
// moves and whether the accessibility bus is there. Which application is in front, the
// window focus and window changes are the display server's: a backend derives from this
// and tells them.
class AtspiAccessibility : public Accessibility {
public:
    // Without `focus` the element is always absent.
    explicit AtspiAccessibility(AtspiFocus* focus) : focus_(focus) {}

    void setMessagingTimeout(std::chrono::milliseconds timeout) final {
        timeoutMs_ = timeout.count();
    }
    std::optional<FocusedElement> focusedElement() final;
    std::optional<FocusedElement> focusedElementOf(std::int32_t processID) final;
    // Another window of process `pid` coming to the front is a focus move too, whether or
    // not the application speaks AT-SPI.
    std::optional<Subscription> observeFocusChanges(std::int32_t pid,
                                                    std::function<void()> handler) final;
    // What the platform found at start, with the accessibility bus as it is now.
    std::optional<AccessibilitySupport> support() final;
    // What the desktop was found to offer when the platform opened.
    void setSupport(AccessibilitySupport support) { support_ = support; }

protected:
    using WindowHandler = std::function<void(const std::optional<RunningApplication>&)>;
    // Each change of the active window, also between two windows of one application, with
    // that window's application. Absent where the backend does not follow windows. Main
    // thread only.
    virtual std::optional<Subscription> observeWindowActivations(WindowHandler handler) = 0;

private:
    AtspiFocus* focus_;
    std::atomic<std::int64_t> timeoutMs_{200};
    std::optional<AccessibilitySupport> support_;
};

} // namespace Platform
