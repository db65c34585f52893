#include "tests/app/app_test_env.h"
#include "tests/app/xvfb_server.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace VantrelTest {
namespace {

using namespace std::chrono_literals;

// Run mode on a machine without a display: it starts, says what is missing, keeps going,
// refuses a second instance and ends cleanly on SIGTERM.
TEST(RunModeProcess, WithoutADisplay) {
    for (const char* language : {"en", "zh_TW"}) {
        TempHome home;
        auto env = userEnvironment(home, language);
        env["XDG_RUNTIME_DIR"] = home.path().string();
        const bool english = std::string(language) == "en";
        RunningVantrel first({}, env); // no command: run mode
        const std::string guidance = english ? "Two permissions are required." : "需要兩項權限";
        for (int i = 0; i < 500 && first.err().find(guidance) == std::string::npos; ++i)
            std::this_thread::sleep_for(10ms);
        const std::string log = first.err();
        EXPECT_NE(
            log.find(english
                         ? "[vantrel] Created default config file ~/.config/vantrel/config.yaml\n"
                         : "[vantrel] 已建立預設設定檔 ~/.config/vantrel/config.yaml\n"),
            std::string::npos)
            << log;
        EXPECT_NE(log.find(guidance), std::string::npos) << log;
        EXPECT_EQ(log.find("Started listening"), std::string::npos);

        ProcessResult second = runVantrel({"run"}, env, "/");
        EXPECT_EQ(second.status, 1);
        EXPECT_EQ(second.err, english ? "[vantrel] Vantrel is already running\n"
                                      : "[vantrel] Vantrel 已經在執行\n");

        // Still polling: it neither exits nor logs anything new on its own.
        EXPECT_EQ(first.waitFor(1500ms), std::nullopt);
        EXPECT_EQ(first.err(), log);
        EXPECT_EQ(first.stop(SIGTERM), 0);

        // The lock went with it.
        RunningVantrel third({"run"}, env);
        EXPECT_EQ(third.waitFor(500ms), std::nullopt);
        EXPECT_EQ(third.stop(SIGTERM), 0);
    }
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A display that opens but lacks XTEST cannot carry the X11 desktop: run mode says so once
// and keeps polling quietly, instead of starting again on it every second.
TEST(RunModeProcess, ADisplayWithoutXTestIsNamedOnceThenPolledQuietly) {
    XvfbServer x({"-extension", "XTEST"});
    if (auto why = whyNoX11(x)) GTEST_SKIP() << *why;
    TempHome home;
    auto env = userEnvironment(home);
    env["XDG_RUNTIME_DIR"] = home.path().string();
    env["DISPLAY"] = x.display();
    RunningVantrel run({}, env);
    ASSERT_TRUE(run.waitForLog("Two permissions are required.", 5s)) << run.err();
    // The poll asks once a second; three rounds would have started it again three times.
    EXPECT_EQ(run.waitFor(3500ms), std::nullopt) << run.err();
    const std::string log = run.err();
    EXPECT_EQ(occurrences(log, "[vantrel] The X display " + x.display() +
                                   " lacks XTEST; Vantrel starts on it once it has XKB, XTEST "
                                   "and XFIXES\n"),
              1u)
        << log;
    EXPECT_EQ(occurrences(log, "A display is available"), 0u) << log;
    EXPECT_EQ(occurrences(log, "Two permissions are required."), 1u) << log;
    EXPECT_EQ(occurrences(log, "[vantrel] Loaded config: "), 1u) << log;
    EXPECT_EQ(run.stop(SIGTERM), 0);
}

// The signals arrive through the main loop: SIGHUP reloads as the menu's command does, and
// SIGINT ends run mode cleanly like SIGTERM.
TEST(RunModeProcess, HangUpReloadsAndInterruptEnds) {
    TempHome home;
    auto env = userEnvironment(home);
    env["XDG_RUNTIME_DIR"] = home.path().string();
    RunningVantrel run({}, env);
    ASSERT_TRUE(run.waitForLog("[vantrel] Loaded config: ", 5s)) << run.err();
    writeFile(home.path() / ".config/vantrel/config.yaml", "snippets: 3\n");
    run.send(SIGHUP);
    EXPECT_TRUE(run.waitForLog("[vantrel] Config file has errors; keeping the previous one", 5s))
        << run.err();
    EXPECT_EQ(run.stop(SIGINT), 0);
}

TEST(RunModeProcess, LockFileThatCannotBeOpened) {
    TempHome home;
    auto env = userEnvironment(home);
    env["XDG_RUNTIME_DIR"] = (home.path() / "missing-dir").string();
    ProcessResult r = runVantrel({"run"}, env, "/");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("[vantrel] Cannot open lock file " +
                              (home.path() / "missing-dir" / "vantrel.lock").string() + ": ",
                          0),
              0u)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

} // namespace
} // namespace VantrelTest
