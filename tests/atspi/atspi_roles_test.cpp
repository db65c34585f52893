// AT-SPI role names as the injection guard sees them.
#include "core/guard/injection_guard.h"
#include "platform/atspi/atspi_roles.h"

#include <gtest/gtest.h>

namespace {

// AtspiRole numbers, as GetRole answers, with their names.
struct Case {
    // The number goes through AtspiRoles::element first, so each row checks the role mapping and
    // the guard together.
    std::uint32_t atspi;
    const char* name;
    // What canInject must answer when a control of this role has the focus.
    bool injectable;
    // True only for number 40: its subrole marks a secure field, and the guard must refuse it
    // although people type there.
    bool secure;
};

// Text roles pass, while lists, tables, trees, buttons and menus are refused. The last row fixes
// the default: 9999 has no mapping of its own and is still injectable, so an unfamiliar control is
// let through rather than blocked.
TEST(AtspiRoles, TheGuardRefusesWhatIsNoPlaceForText) {
    const Case cases[] = {
        {61, "text", true, false},
        {79, "entry", true, false},
        {73, "paragraph", true, false},
        {60, "terminal", true, false},
        {52, "spin button", true, false},
        {40, "password text", false, true},
        {31, "list", false, false},
        {98, "list box", false, false},
        {32, "list item", false, false},
        {55, "table", false, false},
        {90, "table row", false, false},
        {56, "table cell", false, false},
        {65, "tree", false, false},
        {66, "tree table", false, false},
        {91, "tree item", false, false},
        {43, "push button", false, false},

        {62, "toggle button", false, false},
        {7, "check box", false, false},
        {44, "radio button", false, false},
        {37, "page tab", false, false},
        {11, "combo box", false, false},
        {129, "push button menu", false, false},
        {33, "menu", false, false},
        {35, "menu item", false, false},
        {8, "check menu item", false, false},
        {45, "radio menu item", false, false},
        {59, "tearoff menu item", false, false},
        {9999, "a custom control", true, false},
    };
    for (const Case& c : cases) {
        const Platform::FocusedElement element = Platform::AtspiRoles::element(c.atspi);
        Core::FocusSnapshot snapshot;
        // The same 7 is passed to canInject below, so the rows differ only in what the role number
        // brings.
        snapshot.processID = 7;
        snapshot.focusedRole = element.role;
        // The subrole alone decides this flag. For 40 it matches and the flag is set; for 61 it
        // does not.
        snapshot.secureTextFieldFocused =
            element.subrole == Platform::AccessibilityRole::secureTextFieldSubrole;
        EXPECT_EQ(snapshot.secureTextFieldFocused, c.secure) << c.name;
        EXPECT_EQ(Core::InjectionGuard::canInject(snapshot, 7), c.injectable) << c.name;
    }
}

// Number 20 gets a fallback name that carries the number, so two unknown roles stay
// distinguishable. Number 61 is the contrast: a mapped role takes the shared text field name
// instead.
TEST(AtspiRoles, AnUnknownRoleIsNamedByItsNumber) {
    EXPECT_EQ(Platform::AtspiRoles::element(20).role, "AT-SPI role 20");
    EXPECT_EQ(Platform::AtspiRoles::element(61).role, Platform::AccessibilityRole::textField);
}

// VTE terminals and Konsole say so; the paste shortcut is chosen by it.
TEST(AtspiRoles, ATerminalIsNamedAsOne) {
    EXPECT_EQ(Platform::AtspiRoles::element(60).role, Platform::AccessibilityRole::terminal);
}

} // namespace
