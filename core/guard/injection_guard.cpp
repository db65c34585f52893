/*
 * Decides whether text may go into the focused element: canInject applies its refusals in turn to
 * one snapshot, ending with a lookup of the role in the nonTextRoles set.
 */
#include "core/guard/injection_guard.h"

namespace Core::InjectionGuard {

const std::unordered_set<std::string>& nonTextRoles() {
    static const std::unordered_set<std::string> roles = {
        "AXList",        "AXOutline",    "AXTable",    "AXBrowser",  "AXRow",
        "AXCell",        "AXGrid",       "AXButton",   "AXCheckBox", "AXRadioButton",
        "AXPopUpButton", "AXMenuButton", "AXMenuItem",
    };
    return roles;
}

bool canInject(const FocusSnapshot& at, std::optional<std::int32_t> triggeredIn) {
    if (at.secureInput) return false;
    if (at.secureTextFieldFocused) return false;
    if (at.processID != triggeredIn) return false;
    // An absent role does not refuse; a present one refuses only when listed.
    if (at.focusedRole && nonTextRoles().count(*at.focusedRole) > 0) return false;
    return true;
}

} // namespace Core::InjectionGuard
