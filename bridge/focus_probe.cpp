#include "bridge/focus_probe.h"

namespace Bridge::FocusProbe {

Core::FocusSnapshot snapshot(Platform::Accessibility& accessibility,
                             Platform::SecureInput& secureInput) {
    Core::FocusSnapshot result;
    accessibility.setMessagingTimeout(messagingTimeout);
    // The process comes from the focused application, not from the focused element.
    result.processID = accessibility.focusedApplicationProcessID();
    // Read once: each read of the process is a few round trips to the display server.
    auto element = result.processID ? accessibility.focusedElementOf(*result.processID)
                                    : accessibility.focusedElement();
    result.secureInput = secureInput.isEnabled();
    if (element) {
        result.secureTextFieldFocused =
            element->subrole == Platform::AccessibilityRole::secureTextFieldSubrole;
        result.focusedRole = element->role;
    }
    return result;
}

} // namespace Bridge::FocusProbe
