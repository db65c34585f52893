/*
 * Checks the rule that decides whether text may be injected at the current focus. canInject()
 * compares a snapshot of the focus with the process in which the trigger was typed, and also
 * refuses on secure input, a password field or a role known not to take text.
 */
#include "core/guard/injection_guard.h"

#include <gtest/gtest.h>

namespace Core {
namespace {

TEST(InjectionGuard, Rules) {
    struct Case {
        const char* name;
        FocusSnapshot at;
        std::optional<std::int32_t> triggeredIn;
        bool allowed;
    };
    // The processes must agree even when unknown: two unknown ones match, but one known and one
    // unknown do not. Roles are compared with exact case, and an unlisted role is allowed.
    const Case cases[] = {
        {"nothing known", {}, std::nullopt, true},
        {"same process, text field", {501, false, false, "AXTextField"}, 501, true},
        {"same process, text area", {501, false, false, "AXTextArea"}, 501, true},
        {"secure input on", {501, true, false, "AXTextField"}, 501, false},
        {"password field", {501, false, true, "AXTextField"}, 501, false},
        {"other process", {501, false, false, "AXTextField"}, 502, false},
        {"process now unknown", {std::nullopt, false, false, std::nullopt}, 501, false},
        {"process appeared", {501, false, false, std::nullopt}, std::nullopt, false},
        {"button", {501, false, false, "AXButton"}, 501, false},
        {"menu item", {501, false, false, "AXMenuItem"}, 501, false},
        {"lower-case role is not the button role", {501, false, false, "axbutton"}, 501, true},
        {"custom role", {501, false, false, "MyCanvas"}, 501, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InjectionGuard::canInject(c.at, c.triggeredIn), c.allowed) << c.name;
    EXPECT_EQ(InjectionGuard::nonTextRoles().size(), 13u);
}

} // namespace
} // namespace Core
