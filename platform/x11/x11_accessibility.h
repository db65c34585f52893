#pragma once

#include "platform/accessibility.h"

#include <atomic>
#include <memory>
#include <mutex>

typedef struct _XDisplay Display;

namespace Platform {

// The focused application from the active window. The focused element and focus changes
// inside an application need AT-SPI; until then they read as absent.
class X11Accessibility final : public Accessibility {
public:
    // Null when the display cannot be opened.
    static std::unique_ptr<X11Accessibility> open();
    ~X11Accessibility() override;

    void setMessagingTimeout(std::chrono::milliseconds) override {}
    std::optional<std::int32_t> focusedApplicationProcessID() override;
    std::optional<FocusedElement> focusedElement() override { return std::nullopt; }
    std::optional<Subscription> observeFocusChanges(std::int32_t, std::function<void()>) override {
        return std::nullopt;
    }

private:
    explicit X11Accessibility(Display* display);

    Display* display_; // its own: asked from the work queue, never from the main loop
    std::mutex mutex_;
    std::atomic<bool> lost_{false};
};

} // namespace Platform
