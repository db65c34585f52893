/*
 * Checks how an ExpanderStatus becomes summary text, icon, tooltip and menu, and what follows when
 * a menu item is chosen, the tray vanishes or the status changes. Rendering tests pass hand-built
 * statuses straight to render() after launch(), which reaches combinations without staging them on
 * the simulated desktop. The others drive the controller, the status bar or virtual time and read
 * the effects. The language is global state, so the fixture puts English back after each test.
 */
#include "app/expander_status.h"
#include "core/text/language.h"
#include "tests/app/sim_run_mode.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace VantrelTest {
namespace {

using App::ExpanderStatus;
using Core::Language;

// Baseline for the cases below: a healthy status that sums up as "Running (12 snippets)". Cases
// copy it and set one or two fields, so a difference in the output comes from those fields alone.
ExpanderStatus running() {
    ExpanderStatus s;
    s.listening = true;
    s.snippetCount = 12;
    return s;
}

struct StatusCase {
    const char* name;
    ExpanderStatus status;
    std::string english;
    std::string chinese;
    std::string symbol;
    bool disabled;
};

// push_back copies s, so the variable is reset to running() before the next row; without that,
// flags from one row would leak into the following ones. Rows that set two flags fix which one
// wins.
std::vector<StatusCase> statusCases() {
    std::vector<StatusCase> cases;
    cases.push_back(
        {"running", running(), "Running (12 snippets)", "執行中（12 則片段）", "keyboard", false});
    ExpanderStatus s = running();
    s.paused = true;
    cases.push_back({"paused", s, "Paused", "已暫停", "keyboard", true});
    s = running();
    s.secureInput = true;
    cases.push_back({"secure input", s, "Secure Input is on; expansion is unavailable for now",
                     "安全輸入開啟中，暫時無法展開", "lock.fill", true});
    // Two names show the separator, which depends on the language: "A, B" in English, "A、B" in
    // Chinese.
    s = running();
    s.missingPermissions = {"A", "B"};
    cases.push_back({"missing permissions", s, "Missing permissions: A, B", "缺少權限：A、B",
                     "exclamationmark.triangle", true});
    // The missing permission is still listed here, yet the summary speaks only of the restart.
    s = running();
    s.restartRequired = true;
    s.missingPermissions = {"A"};
    cases.push_back(
        {"restart required wins", s, "Permissions granted; quit and reopen Vantrel to apply them",
         "已取得權限，請結束並重新開啟 Vantrel 才會生效", "exclamationmark.triangle", true});
    s = running();
    s.listening = false;
    s.paused = true;
    cases.push_back({"not listening before paused", s, "Not listening to the keyboard yet",
                     "尚未開始監聽鍵盤", "exclamationmark.triangle", true});
    // Text and icon rank the flags differently: the summary names the config switch, while secure
    // input still decides the symbol, giving "lock.fill" beside the "Disabled in config" text.
    s = running();
    s.enabledInConfig = false;
    s.secureInput = true;
    cases.push_back({"disabled in config before secure input", s,
                     "Disabled in config (settings.enabled: false)",
                     "設定檔已停用（settings.enabled: false）", "lock.fill", true});
    // The problem changes neither summary nor icon. It gets a menu line of its own, which
    // MenuItemsFollowTheStatus checks.
    s = running();
    s.configProblem = "bad";
    cases.push_back({"a config problem is not in the summary", s, "Running (12 snippets)",
                     "執行中（12 則片段）", "keyboard", false});
    return cases;
}

class StatusItem : public ::testing::Test {
protected:
    // Runs after a failed ASSERT as well, so a test that stops halfway in Chinese does not change
    // the texts the next one expects.
    void TearDown() override { Language::setCurrent(Language::english); }
};

TEST_F(StatusItem, SummaryIconLookAndTooltipForEachStatus) {
    for (Language language : {Language::english, Language::traditionalChinese}) {
        Language::setCurrent(language);
        SimRunMode run("snippets: []\n");
        run.launch();
        for (const StatusCase& c : statusCases()) {
            const std::string& expected = language == Language::english ? c.english : c.chinese;
            EXPECT_EQ(c.status.summary(), expected) << c.name;
            // One run takes all the cases in turn, so a render must also undo what the previous
            // one showed, such as the dimmed look after "paused".
            run.delegate->render(c.status);
            const auto& shown = run.statusBar.shown();
            EXPECT_EQ(shown.symbol, c.symbol) << c.name;
            EXPECT_EQ(shown.title, "") << c.name;
            EXPECT_EQ(shown.appearsDisabled, c.disabled) << c.name;
            EXPECT_EQ(shown.toolTip,
                      (language == Language::english ? "Vantrel: " : "Vantrel：") + expected)
                << c.name;
            EXPECT_EQ(shown.menu.front().title, expected) << c.name;
            EXPECT_FALSE(shown.menu.front().enabled);
        }
    }
}

TEST_F(StatusItem, MenuItemsFollowTheStatus) {
    // An absent bundle means a bare executable. "Restart Vantrel" appears with a bundle path or
    // with restartRequired; the cases cover either one alone and neither.
    struct Case {
        const char* name;
        ExpanderStatus status;
        std::optional<std::string> bundle;
        std::vector<std::string> titles;
    };
    ExpanderStatus problem = running();
    problem.configProblem = "Trigger \"x\" is always pre-empted";
    ExpanderStatus missing = running();
    missing.missingPermissions = {"Accessibility", "Input Monitoring"};
    ExpanderStatus restart = running();
    restart.restartRequired = true;
    const Case cases[] = {
        {"restart required, bare executable",
         restart,
         std::nullopt,
         {"Permissions granted; quit and reopen Vantrel to apply them", "---", "Enable Expansion",
          "Reload Config", "Open Config File", "---", "Restart Vantrel", "Quit"}},
        {"normal, bare executable",
         running(),
         std::nullopt,
         {"Running (12 snippets)", "---", "Enable Expansion", "Reload Config", "Open Config File",
          "---", "Quit"}},
        {"normal, from a bundle",
         running(),
         "/Applications/Vantrel.app",
         {"Running (12 snippets)", "---", "Enable Expansion", "Reload Config", "Open Config File",
          "---", "Restart Vantrel", "Quit"}},
        {"config problem",
         problem,
         std::nullopt,
         {"Running (12 snippets)", "⚠ Trigger \"x\" is always pre-empted", "---",
          "Enable Expansion", "Reload Config", "Open Config File", "---", "Quit"}},
        {"missing permissions",
         missing,
         std::nullopt,
         {"Missing permissions: Accessibility, Input Monitoring", "---", "Enable Expansion",
          "Reload Config", "Open Config File", "Open Privacy Settings…", "---", "Quit"}},
    };
    for (const Case& c : cases) {
        SimRunMode run("snippets: []\n");
        // Set before launch, on a run of its own, so no path carries over from one case to the
        // next.
        run.sim.process.setBundlePath(c.bundle);
        run.launch();
        run.delegate->render(c.status);
        EXPECT_EQ(run.statusBar.menuTitles(), c.titles) << c.name;
    }

    {
        // A desktop without a page that grants permissions has nothing to open.
        SimRunMode run("snippets: []\n");
        // Swapped before launch(), so only the new delegate is launched. Its empty third member
        // means there is no settings URL, and "Open Privacy Settings…" drops out although
        // permissions are missing.
        run.delegate =
            App::StatusItemController::create(run.controller, {&run.statusBar, &run.urlOpener, {}});
        run.launch();
        run.delegate->render(missing);
        EXPECT_EQ(run.statusBar.menuTitles(),
                  (std::vector<std::string>{"Missing permissions: Accessibility, Input Monitoring",
                                            "---", "Enable Expansion", "Reload Config",
                                            "Open Config File", "---", "Quit"}));
    }

    // Only the surrounding text and the separator are translated. The permission names come out as
    // the status holds them.
    Language::setCurrent(Language::traditionalChinese);
    SimRunMode run("snippets: []\n");
    run.launch();
    run.delegate->render(missing);
    EXPECT_EQ(
        run.statusBar.menuTitles(),
        (std::vector<std::string>{"缺少權限：Accessibility、Input Monitoring", "---", "啟用展開",
                                  "重新載入設定", "開啟設定檔", "開啟隱私權設定…", "---", "結束"}));
}

TEST_F(StatusItem, WithoutTheSymbolTheTitleStandsIn) {
    SimRunMode run("snippets: []\n");
    // Emptied before launch, so the first icon already has to fall back to the title.
    run.statusBar.availableSymbols.clear();
    run.launch();
    EXPECT_EQ(run.statusBar.shown().title, "⌨");
    EXPECT_EQ(run.statusBar.shown().symbol, std::nullopt);
}

TEST_F(StatusItem, MenuActions) {
    SimRunMode run("snippets: []\n");
    run.launch();
    // Counted after launch, because start-up may build the menu too. render() rebuilds it exactly
    // once per call, even for the status the controller already reports.
    const int builds = run.statusBar.shown().menuBuilds;
    run.delegate->render(run.controller->status());
    EXPECT_EQ(run.statusBar.shown().menuBuilds, builds + 1);

    ASSERT_TRUE(run.statusBar.choose("Open Config File"));
    EXPECT_EQ(run.urlOpener.opened,
              std::vector<std::string>{(run.home.path() / ".config/vantrel/config.yaml").string()});
    // Quitting shows as a terminate request left on the simulated loop, so the test itself carries
    // on.
    ASSERT_TRUE(run.statusBar.choose("Quit"));
    EXPECT_TRUE(run.sim.loop.hasPendingTerminate());
}

// Linux has no bundle: the item shows when a restart is required, and restarts the same
// program once run mode has ended.
TEST_F(StatusItem, RestartOnABareExecutableStartsTheSameProgramAgain) {
    SimRunMode run("snippets: []\n");
    run.launch();
    ExpanderStatus required = run.controller->status();
    required.restartRequired = true;
    run.delegate->render(required);
    ASSERT_TRUE(run.statusBar.choose("Restart Vantrel"));
    // Choosing the item leaves a restart request and a pending terminate. No process has been
    // spawned at this point, as the running one has yet to end.
    EXPECT_TRUE(run.sim.process.restartRequested());
    EXPECT_TRUE(run.sim.process.spawns().empty());
    EXPECT_TRUE(run.sim.loop.hasPendingTerminate());
}

TEST_F(StatusItem, NoTrayIsLoggedOnceInEitherLanguage) {
    struct Case {
        Language language;
        std::string line;
    };
    const Case cases[] = {
        {Language::english,
         "No tray is available; running without an icon (kill -USR1 pauses, kill -HUP reloads)"},
        {Language::traditionalChinese,
         "沒有可用的系統匣，以無圖示方式執行（kill -USR1 暫停、kill -HUP 重新載入設定）"}};
    for (const Case& c : cases) {
        Language::setCurrent(c.language);
        SimRunMode run("snippets: []\n");
        run.launch();
        run.statusBar.setTrayShown(true);
        EXPECT_FALSE(run.logged(c.line));
        // The tray is lost twice, with a return in between, and the line must still appear once.
        // Before the first loss it must not appear at all.
        run.statusBar.setTrayShown(false);
        run.statusBar.setTrayShown(true);
        run.statusBar.setTrayShown(false);
        const auto lines = run.logLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.line), 1) << c.line;

        // A desktop without a status area (no session bus) says so the same way.
        SimRunMode bare("snippets: []\n");
        // Set before launch, so the line has to come from start-up itself, with no tray change to
        // trigger it.
        bare.statusBar.hasStatusArea = false;
        bare.launch();
        const auto bareLines = bare.logLines();
        EXPECT_EQ(std::count(bareLines.begin(), bareLines.end(), c.line), 1) << c.line;
    }
}

TEST_F(StatusItem, StatusChangesNotifyOnlyWhenSomethingChanged) {
    SimRunMode run("snippets: []\n");
    run.launch();
    int notifications = 0;
    // Attached after launch, which keeps start-up changes out of the count.
    run.controller->onStatusChange = [&](const ExpanderStatus&) { ++notifications; };
    run.advance(std::chrono::milliseconds(3000)); // three polls, nothing new
    EXPECT_EQ(notifications, 0);
    // The polls did run: a change is seen by the next one.
    run.sim.desktop.setInputMonitoringGranted(false);
    // One second of virtual time is one poll, enough to notice the withdrawn permission.
    run.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(notifications, 1);
    run.sim.desktop.setInputMonitoringGranted(true);
    run.advance(std::chrono::milliseconds(1000));
    // Granting the permission again may notify as well. Zeroing the count leaves only the pause
    // calls to be measured.
    notifications = 0;
    run.controller->setPaused(true);
    run.controller->setPaused(true);
    // The second setPaused(true) changes nothing and stays silent. Nothing settles in between, so
    // the notification has to arrive before setPaused() returns.
    EXPECT_EQ(notifications, 1);
}

} // namespace
} // namespace VantrelTest
