#pragma once

#include "platform/accessibility.h"

#include <atomic>
#include <memory>
#include <mutex>

typedef struct _XDisplay Display;

namespace Platform {

class AtspiFocus;
class X11Workspace;

// The focused application from the active window; the focused element and focus moves
// inside an application from AT-SPI, when the desktop has an accessibility bus and the
// application exposes itself. Moving to another window of the same application counts as
// a focus move too, whether or not the application speaks AT-SPI.
class X11Accessibility final : public Accessibility {
public:
    // Null when the display cannot be opened. Without `focus` the element is always
    // absent; without `workspace` window changes are not focus moves.
    static std::unique_ptr<X11Accessibility> open(AtspiFocus* focus = nullptr,
                                                  X11Workspace* workspace = nullptr);
    ~X11Accessibility() override;

    void setMessagingTimeout(std::chrono::milliseconds timeout) override {
        timeoutMs_ = timeout.count();
    }
    std::optional<std::int32_t> focusedApplicationProcessID() override;
    std::optional<FocusedElement> focusedElement() override;
    std::optional<Subscription> observeFocusChanges(std::int32_t pid,
                                                    std::function<void()> handler) override;
    // What the platform found at start, with the accessibility bus as it is now.
    std::optional<AccessibilitySupport> support() override;
    std::optional<WindowFocus> windowFocus() override;
    // What the desktop was found to offer when the platform opened.
    void setSupport(AccessibilitySupport support) { support_ = support; }

private:
    X11Accessibility(Display* display, AtspiFocus* focus, X11Workspace* workspace);

    Display* display_; // its own: asked from the work queue, never from the main loop
    AtspiFocus* focus_;
    X11Workspace* workspace_;
    std::mutex mutex_;
    std::atomic<bool> lost_{false};
    std::atomic<std::int64_t> timeoutMs_{200};
    std::optional<AccessibilitySupport> support_;
};

} // namespace Platform
