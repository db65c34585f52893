/*
 * Checks against a running X server that the display has one owner at a time. A second take()
 * while the first claim lives is refused with a null claim, and destroying the claim leaves the
 * selection without an owner, so that a later take() succeeds.
 */
#include "platform/x11/x11_display_claim.h"

// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <string>

using Platform::X11DisplayClaim;

TEST(X11DisplayClaim, OneOwnerPerDisplayUntilItsConnectionEnds) {
    X11DisplayClaim::Result first = X11DisplayClaim::take();
    ASSERT_EQ(first.outcome, X11DisplayClaim::Outcome::claimed);
    ASSERT_NE(first.claim, nullptr);

    X11DisplayClaim::Result second = X11DisplayClaim::take();
    EXPECT_EQ(second.outcome, X11DisplayClaim::Outcome::heldByAnother);
    EXPECT_EQ(second.claim, nullptr);

    // Any client sees the owner, the way managers are found.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // On screen 0 this gives VANTREL_S0, the same pattern as the WM_S0 selection of window
    // managers.
    const std::string name = "VANTREL_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    EXPECT_NE(XGetSelectionOwner(display, selection), static_cast<Window>(None));

    first.claim.reset();
    EXPECT_EQ(XGetSelectionOwner(display, selection), static_cast<Window>(None));
    XCloseDisplay(display);
    EXPECT_EQ(X11DisplayClaim::take().outcome, X11DisplayClaim::Outcome::claimed);
}
