/*
 * Checks that injected text is added to the focused field at one paced press per character, and
 * that empty text posts nothing and takes no time.
 */
#include "bridge/keys_injector.h"
#include "bridge/synthetic_events.h"

#include "tests/platform/desktop_fixture.h"

using namespace Bridge;

namespace {
struct KeysInjectorTest : DesktopFixture {};
} // namespace

TEST_F(KeysInjectorTest, TypesIntoTheFocusedElement) {
    desktop.setText(field, "x");
    KeysInjector::inject(desktop, sim.clock, "Hello, world!");
    EXPECT_EQ(desktop.text(field), "xHello, world!");
    // Thirteen characters cost thirteen pauses, the one after the last included.
    EXPECT_EQ(sim.clock.now(), 13 * SyntheticEvents::keyPressPause);
}

TEST_F(KeysInjectorTest, EmptyTextPostsNothing) {
    KeysInjector::inject(desktop, sim.clock, "");
    EXPECT_TRUE(desktop.postedEvents().empty());
    EXPECT_EQ(sim.clock.now().count(), 0);
}
