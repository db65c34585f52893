#pragma once

#include "platform/accessibility.h"
#include "platform/subscription.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

typedef struct _GDBusConnection GDBusConnection;

namespace Platform {

class DesktopBus;

// The focused accessible object of the whole desktop, kept up to date from AT-SPI's focus
// events instead of walking trees when asked. Applications that do not expose themselves
// (Tk, many plain X clients) send no events and are never in the picture.
class AtspiFocus {
public:
    // Built on the main thread; inactive while there is no accessibility bus, and follows the
    // bus when the desktop starts it anew.
    explicit AtspiFocus(DesktopBus& bus);
    ~AtspiFocus();
    AtspiFocus(const AtspiFocus&) = delete;
    AtspiFocus& operator=(const AtspiFocus&) = delete;

    // Any thread.
    bool available() const;

    // The process of the element that got the focus last (absent before any). Any thread.
    std::optional<std::int32_t> focusedProcessID() const;

    // The element that got the focus last, when it belongs to process `pid`. Its role comes
    // with the focus event's follow-up request; if that has not answered yet the application
    // is asked once more, waiting at most `timeout`. Any thread.
    std::optional<FocusedElement> focusedElement(std::int32_t pid,
                                                 std::chrono::milliseconds timeout);

    // Calls `handler` on the main loop each time a new element of process `pid` gets the
    // focus. Main thread only.
    Subscription observe(std::int32_t pid, std::function<void()> handler);

    struct State;

private:
    void attach(GDBusConnection* connection);
    void detach();

    DesktopBus& desktopBus_;
    std::shared_ptr<State> state_;
    Subscription registryWatch_;
    Subscription busWatch_;
};

} // namespace Platform
