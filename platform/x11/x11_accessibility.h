#pragma once

#include "platform/atspi/atspi_accessibility.h"

#include <atomic>
#include <memory>
#include <mutex>

typedef struct _XDisplay Display;

namespace Platform {

class X11Workspace;

// The focused application from the active window; the focused element and focus moves
// inside an application from AT-SPI, when the desktop has an accessibility bus and the
// application exposes itself. Moving to another window of the same application counts as
// a focus move too, whether or not the application speaks AT-SPI.
class X11Accessibility final : public AtspiAccessibility {
public:
    // Null when the display cannot be opened. Without `focus` the element is always
    // absent; without `workspace` window changes are not focus moves.
    static std::unique_ptr<X11Accessibility> open(AtspiFocus* focus = nullptr,
                                                  X11Workspace* workspace = nullptr);
    ~X11Accessibility() override;

    std::optional<std::int32_t> focusedApplicationProcessID() override;
    std::optional<WindowFocus> windowFocus() override;

protected:
    std::optional<Subscription> observeWindowActivations(WindowHandler handler) override;

private:
    X11Accessibility(Display* display, AtspiFocus* focus, X11Workspace* workspace);

    Display* display_; // its own: asked from the work queue, never from the main loop
    X11Workspace* workspace_;
    std::mutex mutex_;
    std::atomic<bool> lost_{false};
};

} // namespace Platform
