/*
 * Checks when a relaunch is possible and what it leaves behind in the simulated process and main
 * loop. With a bundle, a shell is spawned that waits for this process to exit and then opens the
 * bundle; without one, a restart is requested and nothing is spawned. Success also asks the loop
 * to terminate, and a failed spawn must not.
 */
#include "bridge/relauncher.h"

#include "platform/sim/sim_platform.h"

#include <gtest/gtest.h>

using namespace Bridge;
using namespace Platform;

TEST(Relauncher, RelaunchesOnlyFromABundle) {
    struct Case {
        std::optional<std::string> bundle;
        bool expected;
    };
    // The last path component needs a name before a lower-case ".app". A trailing slash is
    // tolerated, but a directory inside a bundle does not count.
    const Case cases[] = {
        {std::nullopt, false},
        {"/Applications/Vantrel.app", true},
        {"/Applications/Vantrel.app/", true},
        {"/usr/local/bin/vantrel", false},
        {"/Applications/Vantrel.APP", false},
        {"/Applications/.app", false},
        {"/Applications/app", false},
        {"/Applications/Vantrel.app/Contents/MacOS", false},
    };
    for (const auto& c : cases) {
        SimProcess process;
        process.setBundlePath(c.bundle);
        EXPECT_EQ(Relauncher::canRelaunch(process), c.expected) << c.bundle.value_or("(none)");
    }
}

// Linux has no bundle to reopen: run mode ends and starts the same program again in place,
// so nothing is spawned and no shell sees the arguments.
TEST(Relauncher, BareExecutableRestartsInPlaceOnceRunModeEnds) {
    SimPlatform sim;
    EXPECT_FALSE(sim.process.restartRequested());
    EXPECT_TRUE(Relauncher::relaunch(sim.process, sim.loop));
    EXPECT_TRUE(sim.process.restartRequested());
    EXPECT_TRUE(sim.process.spawns().empty());
    EXPECT_TRUE(sim.loop.hasPendingTerminate());
}

TEST(Relauncher, PathReachesTheScriptAsItsOwnArgument) {
    SimPlatform sim;
    // Pasted into the script text, these quotes and the $(...) would be interpreted by the shell.
    // Passed as "$2" they stay plain data.
    const std::string bundle = "/Applications/My \"Quoted\" $(rm -rf ~) App's.app";
    sim.process.setBundlePath(bundle);
    EXPECT_TRUE(Relauncher::relaunch(sim.process, sim.loop));
    auto spawns = sim.process.spawns();
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0].executable, "/bin/sh");
    // After -c and the script, sh takes the next argument as $0, so the process ID becomes $1 and
    // the bundle $2.
    EXPECT_EQ(spawns[0].arguments,
              (std::vector<std::string>{
                  "-c",
                  "while /bin/kill -0 \"$1\" 2>/dev/null; do /bin/sleep 0.2; done; "
                  "/usr/bin/open \"$2\"",
                  "vantrel-relaunch", std::to_string(sim.process.processID()), bundle}));
    EXPECT_TRUE(sim.loop.hasPendingTerminate());
}

TEST(Relauncher, FailedStartKeepsTheProgramRunning) {
    SimPlatform sim;
    sim.process.setBundlePath("/Applications/Vantrel.app");
    sim.process.setSpawnFails(true);
    EXPECT_FALSE(Relauncher::relaunch(sim.process, sim.loop));
    // Ending now would leave nothing behind to open the bundle again.
    EXPECT_FALSE(sim.loop.hasPendingTerminate());
}
