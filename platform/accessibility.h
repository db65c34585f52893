#pragma once

#include "platform/subscription.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Platform {

// Role names in the seam's vocabulary; backends map their own roles onto them (on Linux,
// AT-SPI roles: "password text" is the secure text field).
namespace AccessibilityRole {
inline constexpr const char* textField = "AXTextField";
inline constexpr const char* textArea = "AXTextArea";
inline constexpr const char* button = "AXButton";
inline constexpr const char* list = "AXList";
// A terminal's screen (AT-SPI "terminal": VTE, Konsole); the other desktop has no such role.
inline constexpr const char* terminal = "AXTerminal";
inline constexpr const char* secureTextFieldSubrole = "AXSecureTextField";
} // namespace AccessibilityRole

// What the desktop offers for reading focused elements, for telling the user at start-up.
struct AccessibilitySupport {
    // Without it no element is ever read: password fields cannot be recognised.
    bool busReachable = false;
    // The desktop-wide switch without which Qt and Chromium-based applications keep their
    // elements to themselves (GTK exposes them regardless). Absent when it cannot be read.
    std::optional<bool> toolkitsEnabled;
};

struct FocusedElement {
    std::optional<std::string> role;    // absent when it cannot be read as text
    std::optional<std::string> subrole; // likewise
};

// Which window takes typed keys and which one the window manager calls active. On X11 the
// first is the input focus, which moves at once; the window manager names the second later,
// so while the focus moves the two disagree.
struct WindowFocus {
    std::uint64_t input = 0; // 0 for none
    std::uint64_t active = 0;
    // The keys go into the active window (the input focus is it or inside it).
    bool settled = false;

    bool operator==(const WindowFocus&) const = default;
};

// The accessibility interface of the desktop, callable from any thread. Requests to an
// application that does not answer give up after the messaging timeout.
class Accessibility {
public:
    virtual ~Accessibility() = default;
    // Applies to every later request of this process (on Linux: each D-Bus call's timeout).
    virtual void setMessagingTimeout(std::chrono::milliseconds timeout) = 0;
    virtual std::optional<std::int32_t> focusedApplicationProcessID() = 0;
    // Absent when nothing has focus or it cannot be read.
    virtual std::optional<FocusedElement> focusedElement() = 0;
    // The same, for a caller that has just read the focused application's process: a
    // backend may spare itself reading it again.
    virtual std::optional<FocusedElement> focusedElementOf(std::int32_t processID) {
        (void)processID;
        return focusedElement();
    }
    // Calls `handler` on the main loop each time the focused element of process `pid`
    // changes. Absent when the process cannot be observed. Main loop thread only.
    virtual std::optional<Subscription> observeFocusChanges(std::int32_t pid,
                                                            std::function<void()> handler) = 0;
    // Absent when the desktop has no such notion (or a test desktop does not care).
    virtual std::optional<AccessibilitySupport> support() { return std::nullopt; }
    // Cheap enough to ask before every key we post. Absent where the desktop does not tell.
    virtual std::optional<WindowFocus> windowFocus() { return std::nullopt; }
};

} // namespace Platform
