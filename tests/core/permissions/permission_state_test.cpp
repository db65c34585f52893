/*
 * Checks that a restart is asked for exactly when a permission that was missing before is granted
 * now, and that allGranted() needs both flags.
 */
#include "core/permissions/permission_state.h"

#include <gtest/gtest.h>

namespace Core {
namespace {

TEST(PermissionState, RestartOnlyForANewlyGrantedPermission) {
    struct Case {
        PermissionState before, now;
        bool restart;
    };
    const Case cases[] = {
        {{false, false}, {true, false}, true}, {{false, false}, {false, true}, true},
        {{true, false}, {true, true}, true},   {{true, true}, {true, false}, false},
        {{true, false}, {false, true}, true},  {{false, false}, {false, false}, false},
        {{true, true}, {true, true}, false},
    };
    // The later state is the receiver and the earlier one the argument; swapped, a lost permission
    // would look like a new one.
    for (const Case& c : cases)
        EXPECT_EQ(c.now.needsRestart(c.before), c.restart);
    EXPECT_TRUE((PermissionState{true, true}).allGranted());
    EXPECT_FALSE((PermissionState{true, false}).allGranted());
    EXPECT_FALSE((PermissionState{false, true}).allGranted());
}

} // namespace
} // namespace Core
