#include "tests/app/sim_run_mode.h"

#include "bridge/tap_log.h"
#include "core/config/default_config.h"
#include "core/text/grapheme.h"
#include "core/text/language.h"
#include "platform/key_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <thread>

namespace VantrelTest {
namespace {

using namespace std::chrono_literals;
using Platform::bytesOf;
using Platform::PasteboardItem;

const std::string kConfig = "settings:\n"
                            "  default_mode: clipboard\n"
                            "apps:\n"
                            "  blacklist:\n"
                            "    - com.example.blocked\n"
                            "snippets:\n"
                            "  - trigger: \";sig\"\n"
                            "    replace: Regards\n"
                            "    mode: keys\n"
                            "  - trigger: \";addr\"\n"
                            "    replace: \"1 Main St, 台北 😀\"\n"
                            "  - trigger: \";d\"\n"
                            "    replace: \"{{date}}\"\n"
                            "    mode: keys\n"
                            "  - trigger: \";e\"\n"
                            "    replace: \"\"\n"
                            "  - trigger: \";b\"\n"
                            "    replace: B\n"
                            "    mode: keys\n";

class RunModeOnSimDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = Core::Language::current();
        Core::Language::setCurrent(Core::Language::english);
    }
    void TearDown() override { Core::Language::setCurrent(saved_); }
    Core::Language saved_ = Core::Language::english;
};

std::vector<PasteboardItem> usersClipboard() {
    return {PasteboardItem{{{"text/plain;charset=utf-8", bytesOf("user text")},
                            {"image/png", Platform::Bytes{0x89, 'P', 'N', 'G', 0, 1, 2}}}},
            PasteboardItem{{{"text/uri-list", bytesOf("file:///tmp/a")}}}};
}

// Keeps the work queue busy until release(), so that what the user types piles up behind it
// as when it falls far behind the tap.
class HeldWorkQueue {
public:
    explicit HeldWorkQueue(SimRunMode& run) {
        run.controller->workQueue().async([go = go_] {
            while (!*go)
                std::this_thread::sleep_for(100us);
        });
    }
    ~HeldWorkQueue() { release(); }
    HeldWorkQueue(const HeldWorkQueue&) = delete;
    HeldWorkQueue& operator=(const HeldWorkQueue&) = delete;
    void release() { *go_ = true; }

private:
    std::shared_ptr<std::atomic<bool>> go_ = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(RunModeOnSimDesktop, ExpandsByKeysAndByClipboard) {
    struct Case {
        const char* name;
        std::string typed;
        std::string fieldAfter;
    };
    const Case cases[] = {
        {"keys snippet", "Hi ;sig", "Hi Regards"},
        {"clipboard snippet with CJK and emoji", "at ;addr", "at 1 Main St, 台北 😀"},
        {"date variable", "on ;d", "on 2024-03-05"},
        {"empty replacement erases the trigger", "x;e", "x"},
        {"no trigger", "plain ;si", "plain ;si"},
    };
    for (const Case& c : cases) {
        SimRunMode run(kConfig);
        run.launch();
        run.sim.pasteboard.copy(usersClipboard());
        const std::int64_t before = run.sim.pasteboard.currentChangeCount();
        run.clearLog();
        run.type(c.typed);
        EXPECT_EQ(run.fieldText(), c.fieldAfter) << c.name;
        EXPECT_EQ(run.sim.pasteboard.contents(), usersClipboard()) << c.name;
        EXPECT_EQ(run.logLines(), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(run.sim.pasteboard.offMainThreadAccesses(), 0u) << c.name;
        if (std::string(c.name).find("clipboard") != std::string::npos) {
            EXPECT_GT(run.sim.pasteboard.currentChangeCount(), before);
        }
    }
}

TEST_F(RunModeOnSimDesktop, StartUpLogsAndStatus) {
    SimRunMode run("");
    run.launch();
    const std::size_t templateSnippets =
        Core::Config::parse(Core::DefaultConfig::yaml()).snippets.size();
    EXPECT_EQ(run.logLines(),
              (std::vector<std::string>{"Created default config file ~/.config/vantrel/config.yaml",
                                        "Loaded config: " + std::to_string(templateSnippets) +
                                            " snippets",
                                        "Started listening to the keyboard"}));
    EXPECT_TRUE(run.controller->status().listening);
    EXPECT_EQ(run.statusBar.shown().symbol, "keyboard");
    EXPECT_FALSE(run.statusBar.shown().appearsDisabled);
    EXPECT_EQ(run.sim.desktop.accessibilityPrompts(), 1);
}

TEST_F(RunModeOnSimDesktop, StartUpSaysWhatTheDesktopCannotShow) {
    struct Case {
        std::optional<Platform::AccessibilitySupport> support;
        std::optional<std::string> line;
    };
    const std::string noBus = "No accessibility bus on this desktop: password fields, lists and "
                              "buttons cannot be recognised, so triggers expand in them too";
    const std::string switchOff = "The desktop's accessibility switch is off: password fields "
                                  "of Qt and Chromium-based applications cannot be recognised "
                                  "(see README)";
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {Platform::AccessibilitySupport{true, true}, std::nullopt},
        {Platform::AccessibilitySupport{true, std::nullopt}, std::nullopt},
        {Platform::AccessibilitySupport{true, false}, switchOff},
        {Platform::AccessibilitySupport{false, false}, noBus},
    };
    for (const Case& c : cases) {
        SimRunMode run(kConfig);
        run.sim.desktop.setAccessibilitySupport(c.support);
        run.launch();
        std::vector<std::string> expected{"Loaded config: 5 snippets",
                                          "Started listening to the keyboard"};
        if (c.line) expected.push_back(*c.line);
        EXPECT_EQ(run.logLines(), expected);
    }
}

// Without a text field to ask, the focus read at the trigger is the one the guard judges.
TEST_F(RunModeOnSimDesktop, NothingHappensInAPasswordFieldOrARefusedRole) {
    for (const bool textFields : {true, false}) {
        SimRunMode run(kConfig, textFields);
        run.launch();
        const std::vector<std::string> startUp = run.logLines();
        run.sim.desktop.focus(run.passwordField);
        run.type(";sig");
        EXPECT_EQ(run.sim.desktop.text(run.passwordField), ";sig") << textFields;
        EXPECT_EQ(run.logLines(), startUp) << textFields;

        auto list = run.sim.desktop.addElement(run.editorWindow, {"AXList", std::nullopt, ""});
        run.sim.desktop.focus(list);
        run.type(";addr");
        EXPECT_EQ(run.sim.desktop.text(list), ";addr") << textFields;
        // Where text may go, it goes.
        run.sim.desktop.focus(run.field);
        run.type(";sig");
        EXPECT_EQ(run.fieldText(), "Regards") << textFields;
    }
}

TEST_F(RunModeOnSimDesktop, FocusMovedDuringThePrePasteWait) {
    SimRunMode run(kConfig);
    run.launch();
    run.sim.pasteboard.copy(usersClipboard());
    // The Backspaces end the pre-paste wait (30 ms); move focus before they begin.
    run.sim.clock.at(run.sim.clock.now() + 15ms, [&] { run.sim.user.click(run.otherAppField); });
    run.type(";addr");
    // The trigger is erased only once the focus is seen in place right before the paste.
    EXPECT_EQ(run.fieldText(), ";addr");
    EXPECT_EQ(run.sim.desktop.text(run.otherAppField), "");
    EXPECT_EQ(run.sim.pasteboard.contents(), usersClipboard());
    EXPECT_TRUE(run.logged("Focus moved before pasting; expansion cancelled"));
}

TEST_F(RunModeOnSimDesktop, TheBackspacesTakeTheEndOfThePrePasteWait) {
    SimRunMode run(kConfig);
    run.launch();
    run.sim.pasteboard.copy(usersClipboard());
    run.type(";add");
    // Five Backspaces (2 ms each) end the 30 ms wait; the shortcut follows.
    std::vector<std::string> seen;
    for (auto at : {19ms, 29ms, 33ms})
        run.sim.clock.at(run.sim.clock.now() + at, [&] { seen.push_back(run.fieldText()); });
    run.type("r");
    EXPECT_EQ(seen, (std::vector<std::string>{";addr", "", "1 Main St, 台北 😀"}));
    EXPECT_EQ(run.sim.pasteboard.contents(), usersClipboard());
}

// Another window of the editor holds a field; the user's clipboard is full.
Platform::SimElementId launchWithASecondEditorWindow(SimRunMode& run) {
    auto& desktop = run.sim.desktop;
    const auto field = desktop.addElement(desktop.addWindow(SimRunMode::editorPID), {});
    run.launch();
    run.sim.pasteboard.copy(usersClipboard());
    return field;
}

// Types "ab " and then `rest`; the input focus moves to `second` `at` ms after "ab ", and the
// window manager hears of it 5 ms later.
void typeWhileTheFocusMoves(SimRunMode& run, Platform::SimElementId second, int at,
                            const std::string& rest) {
    auto& desktop = run.sim.desktop;
    run.sim.user.type("ab ");
    run.clearLog();
    const auto start = run.sim.clock.now();
    run.sim.clock.at(start + std::chrono::milliseconds(at),
                     [&desktop, second] { desktop.focusAheadOfWindowManager(second); });
    run.sim.clock.at(start + std::chrono::milliseconds(at + 5),
                     [&desktop] { desktop.windowManagerCatchesUp(); });
    run.type(rest);
}

// `there` is the start of `typed` followed by the start of what `replaced` adds to the text
// before the trigger (the common start of the two).
bool isTriggerThenReplacementStart(const std::string& there, const std::string& typed,
                                   const std::string& replaced) {
    std::size_t common = 0;
    while (common < typed.size() && common < replaced.size() && typed[common] == replaced[common])
        ++common;
    for (std::size_t i = common; i <= typed.size(); ++i)
        for (std::size_t j = common; j <= replaced.size(); ++j)
            if (there == typed.substr(0, i) + replaced.substr(common, j - common)) return true;
    return false;
}

TEST_F(RunModeOnSimDesktop, AFocusMovingWhenTheTriggerIsReadLeavesItAsTyped) {
    // The trigger went to a window of the editor; by the time the work queue reads it the
    // input focus is in another of its windows, which the window manager may not have
    // named yet. Nothing may be erased or typed there.
    const std::string moving = "Focus was moving when the trigger was typed; left it as typed";
    struct Case {
        const char* trigger;
        bool windowManagerCaughtUp; // then the move was heard of after the trigger's last key
    };
    const Case cases[] = {{";sig", false}, {";addr", false}, {";sig", true}, {";addr", true}};
    for (const Case& c : cases) {
        SimRunMode run(kConfig);
        const auto secondWindowField = launchWithASecondEditorWindow(run);
        auto& desktop = run.sim.desktop;
        run.clearLog();
        HeldWorkQueue held(run);
        run.sim.user.type(c.trigger);
        desktop.focusAheadOfWindowManager(secondWindowField);
        if (c.windowManagerCaughtUp) desktop.windowManagerCatchesUp();
        run.sim.loop.runUntilIdle();
        held.release();
        run.settle();
        EXPECT_EQ(run.fieldText(), c.trigger) << c.trigger << c.windowManagerCaughtUp;
        EXPECT_EQ(desktop.text(secondWindowField), "") << c.trigger << c.windowManagerCaughtUp;
        EXPECT_EQ(run.sim.pasteboard.contents(), usersClipboard());
        EXPECT_EQ(run.logLines(), std::vector<std::string>{moving}) << c.trigger;
    }
}

TEST_F(RunModeOnSimDesktop, AFocusMovingDuringAnExpansionGetsNoneOfItInTheOtherWindow) {
    // The input focus moves to another window of the same application at every moment of
    // the expansion; the window manager hears of it a little later. Whatever the moment, the
    // other window gets nothing of ours, and the trigger's window holds the trigger as typed,
    // the whole replacement, or (keys typed already, or the trigger erased just before the
    // move) what stood there with a line in the log saying so.
    const std::string stoppedTyping = "Focus moved while the replacement was typed; stopped typing";
    const std::string notRetyped =
        "Focus moved after the trigger was erased; it could not be typed back";
    struct Case {
        const char* typed;
        const char* replaced;
    };
    const Case cases[] = {{"ab ;sig", "ab Regards"}, {"ab ;addr", "ab 1 Main St, 台北 😀"}};
    for (const Case& c : cases) {
        std::set<std::string> outcomes;
        for (int at = 0; at <= 80; ++at) {
            SimRunMode run(kConfig);
            const auto secondWindowField = launchWithASecondEditorWindow(run);
            auto& desktop = run.sim.desktop;
            const auto start = run.sim.clock.now();
            typeWhileTheFocusMoves(run, secondWindowField, at, std::string(c.typed).substr(3));
            const auto took = run.sim.clock.now() - start;
            const std::string there = run.fieldText();
            const std::string where = std::string(c.typed) + " moved at " + std::to_string(at);
            EXPECT_EQ(desktop.text(secondWindowField), "") << where;
            EXPECT_EQ(run.sim.pasteboard.contents(), usersClipboard()) << where;
            if (there == c.typed) {
                outcomes.insert("left");
            } else if (there == c.replaced) {
                outcomes.insert("replaced");
            } else {
                // Stopped halfway: only ever what was left of the trigger and a prefix of the
                // replacement, and said so.
                outcomes.insert("stopped");
                EXPECT_TRUE(run.logged(stoppedTyping) || run.logged(notRetyped))
                    << where << ": " << there;
                EXPECT_TRUE(isTriggerThenReplacementStart(there, c.typed, c.replaced))
                    << where << ": " << there;
                // Nothing more goes out once a key was refused: the work queue is free at once.
                EXPECT_LT(took, std::chrono::milliseconds(at) + 100ms) << where;
            }
        }
        // The moments cover the time before the expansion, during it and after it.
        EXPECT_TRUE(outcomes.count("replaced")) << c.typed;
        EXPECT_TRUE(outcomes.count("left") || outcomes.count("stopped")) << c.typed;
    }
}

TEST_F(RunModeOnSimDesktop, AFocusMovingAfterAPasteKeepsTheKeysTypedAfterTheTrigger) {
    // "1" is typed right after a clipboard trigger, so it is erased for the paste; the focus
    // then moves at every moment of the expansion. The "1" stays in the trigger's window
    // whatever the moment, or a line in the log says what was not typed back.
    const std::string notRetyped =
        "Focus moved after the trigger was erased; it could not be typed back";
    const std::string stoppedTyping = "Focus moved while the replacement was typed; stopped typing";
    std::set<std::string> outcomes;
    for (int at = 0; at <= 300; at += 3) {
        SimRunMode run(kConfig);
        const auto secondWindowField = launchWithASecondEditorWindow(run);
        auto& desktop = run.sim.desktop;
        typeWhileTheFocusMoves(run, secondWindowField, at, ";addr1");
        const std::string there = run.fieldText();
        const std::string where = "moved at " + std::to_string(at) + ": " + there;
        EXPECT_EQ(desktop.text(secondWindowField), "") << where;
        EXPECT_EQ(run.sim.pasteboard.contents(), usersClipboard()) << where;
        if (there == "ab ;addr1") {
            outcomes.insert("left");
        } else if (there == "ab 1 Main St, 台北 😀1") {
            outcomes.insert("replaced");
        } else {
            outcomes.insert("stopped");
            EXPECT_TRUE(run.logged(notRetyped) || run.logged(stoppedTyping)) << where;
        }
    }
    EXPECT_TRUE(outcomes.count("replaced"));
    EXPECT_TRUE(outcomes.count("left") || outcomes.count("stopped"));
}

TEST_F(RunModeOnSimDesktop, AQuitDuringAnExpansionLetsItFinishFirst) {
    // SIGTERM at any moment of a clipboard expansion: once the trigger is being erased, the
    // expansion goes on until its replacement is in before the main loop stops; before, it
    // stops at once and the trigger stays. Never the trigger gone without its replacement,
    // and the user's clipboard goes back either way.
    int quitsDuring = 0;
    int waitedForTheReplacement = 0;
    for (int at = 0; at <= 60; at += 3) {
        SimRunMode run(kConfig);
        run.launch();
        run.sim.pasteboard.copy(usersClipboard());
        std::optional<std::string> fieldAtQuit;
        run.sim.clock.at(run.sim.clock.now() + std::chrono::milliseconds(at), [&] {
            run.sim.loop.post([&] {
                run.controller->quit([&] {
                    fieldAtQuit = run.fieldText();
                    run.sim.loop.shutdown();
                });
            });
        });
        run.type("ab ;addr");
        run.controller->restoreClipboardBeforeQuit();
        if (!fieldAtQuit) continue; // the expansion was over before this moment
        ++quitsDuring;
        const std::string where = "quit at " + std::to_string(at) + " ms";
        const std::set<std::string> whole = {"ab ;addr", "ab 1 Main St, 台北 😀"};
        EXPECT_TRUE(whole.count(*fieldAtQuit)) << where << ": " << *fieldAtQuit;
        EXPECT_TRUE(whole.count(run.fieldText())) << where << ": " << run.fieldText();
        waitedForTheReplacement += *fieldAtQuit == "ab 1 Main St, 台北 😀";
        EXPECT_EQ(run.sim.pasteboard.contents(), usersClipboard()) << where;
    }
    EXPECT_GT(quitsDuring, 5);
    EXPECT_GT(waitedForTheReplacement, 0);
}

TEST_F(RunModeOnSimDesktop, AfterAQuitNothingExpands) {
    // Keys that wait behind the quit expand nothing more; with nothing erased, it is at once.
    SimRunMode run(kConfig);
    run.launch();
    HeldWorkQueue held(run);
    run.sim.user.type("x;sig");
    run.sim.loop.runUntilIdle();
    bool quit = false;
    run.controller->quit([&] { quit = true; });
    EXPECT_TRUE(quit);
    held.release();
    run.settle();
    EXPECT_EQ(run.fieldText(), "x;sig");
}

TEST_F(RunModeOnSimDesktop, AnAccessibilityBusThatGoesAwayIsSaidOnce) {
    const std::string noBus = "No accessibility bus on this desktop: password fields, lists and "
                              "buttons cannot be recognised, so triggers expand in them too";
    SimRunMode run(kConfig);
    run.sim.desktop.setAccessibilitySupport(Platform::AccessibilitySupport{true, true});
    run.launch();
    const auto count = [&] {
        const auto lines = run.logLines();
        return std::count(lines.begin(), lines.end(), noBus);
    };
    EXPECT_EQ(count(), 0);
    run.sim.desktop.setAccessibilitySupport(Platform::AccessibilitySupport{false, true});
    run.advance(3s);
    EXPECT_EQ(count(), 1);
    run.sim.desktop.setAccessibilitySupport(Platform::AccessibilitySupport{true, true});
    run.advance(2s);
    EXPECT_EQ(count(), 1);
    run.sim.desktop.setAccessibilitySupport(Platform::AccessibilitySupport{false, true});
    run.advance(2s);
    EXPECT_EQ(count(), 2);
}

TEST_F(RunModeOnSimDesktop, ACancelledPasteLogsWhatHappened) {
    struct Case {
        const char* name;
        std::function<void(SimRunMode&)> trouble;
        const char* logLine;
    };
    const Case cases[] = {
        {"the clipboard refuses our text",
         [](SimRunMode& run) { run.sim.pasteboard.failNextWrites(1); },
         "Could not put the text on the clipboard; expansion cancelled"},
        {"the main loop stops during the wait",
         [](SimRunMode& run) {
             run.sim.clock.at(run.sim.clock.now() + 25ms, [&run] { run.sim.loop.shutdown(); });
         },
         "Shutting down; expansion cancelled"},
        // Our erasing stops at the key, so nothing of ours is displaced; the trigger, half
        // erased, cannot be typed back where the caret went.
        {"a caret key among our erasing, before the paste",
         [](SimRunMode& run) {
             run.sim.clock.at(run.sim.clock.now() + 23ms,
                              [&run] { run.sim.user.press(Platform::KeyCode::leftArrow); });
         },
         "A key that may move the caret came after the trigger was erased; it could not be "
         "typed back"},
    };
    for (const Case& c : cases) {
        SimRunMode run(kConfig);
        run.launch();
        c.trouble(run);
        run.type(";addr");
        EXPECT_TRUE(run.logged(c.logLine)) << c.name;
        EXPECT_FALSE(run.logged("Focus moved before pasting; expansion cancelled")) << c.name;
    }
}

TEST_F(RunModeOnSimDesktop, UnsavableClipboardMeansTypingAndTheOwnerKeepsIt) {
    struct Case {
        Platform::SnapshotFailure why;
        std::string logged;
    };
    const Case cases[] = {
        {Platform::SnapshotFailure::timedOut,
         "The application holding the clipboard did not hand it over in time; typed the "
         "replacement instead"},
        {Platform::SnapshotFailure::tooLarge,
         "The clipboard holds too much to save; typed the replacement instead"},
        {Platform::SnapshotFailure::unreadable,
         "The application holding the clipboard lists its contents wrongly; typed the "
         "replacement instead"},
        {Platform::SnapshotFailure::ownerGone,
         "The application holding the clipboard went away while it was being saved; typed the "
         "replacement instead"},
    };
    for (const auto& c : cases) {
        SimRunMode run(kConfig);
        run.launch();
        run.sim.pasteboard.copy(usersClipboard());
        run.sim.pasteboard.failSnapshots(c.why);
        const auto count = run.sim.pasteboard.currentChangeCount();
        run.clearLog();
        run.type("at ;addr");
        EXPECT_EQ(run.fieldText(), "at 1 Main St, 台北 😀") << c.logged;
        EXPECT_EQ(run.sim.pasteboard.currentChangeCount(), count) << c.logged;
        EXPECT_EQ(run.sim.pasteboard.contents(), usersClipboard()) << c.logged;
        EXPECT_EQ(run.logLines(), std::vector<std::string>{c.logged});
    }
}

TEST_F(RunModeOnSimDesktop, KeysTypedAfterTheTriggerEndAfterTheReplacement) {
    // Each case's keys all reach the field before the work queue sees the trigger, as with
    // a fast typist; `during` more come while the expansion is at work.
    struct Case {
        const char* typed;
        std::chrono::milliseconds at;
        const char* during;
        const char* expected;
        std::chrono::milliseconds pasteLatency = 0ms; // the application fetches the paste late
        bool fetchesFromUs = false;                   // the clipboard lives in its owner, as on X11
    };
    const Case cases[] = {
        {"x;sig", 0ms, "", "xRegards"},
        {"x;addr1", 0ms, "", "x1 Main St, 台北 😀1"},
        {"x;sig12", 0ms, "", "xRegards12"},
        {"1;addr23", 0ms, "", "11 Main St, 台北 😀23"},
        {";sig;b", 0ms, "", "RegardsB"}, // a trigger completed among them still fires
        {";sig;sig x", 0ms, "", "RegardsRegards x"},
        {"a;e12", 0ms, "", "a12"},
        {";addr;sig", 0ms, "", "1 Main St, 台北 😀Regards"},
        {"x;sig1", 5ms, "23", "xRegards123"},                 // among our Backspaces and letters
        {"x;sig", 13ms, "4", "xRegards4"},                    // among our letters
        {"x;addr1", 10ms, "9", "x1 Main St, 台北 😀19"},       // during the pre-paste wait
        {"x;addr1", 50ms, "9", "x1 Main St, 台北 😀19", 30ms}, // before the paste is fetched
        // a busy application fetches after the clipboard went back
        {"x;addr1", 50ms, "9", "x1 Main St, 台北 😀19", 30ms, true},
        {"x;addr1", 50ms, "9", "x1 Main St, 台北 😀19", 1500ms, true},
        {"x;addr1", 50ms, "9", "x1 Main St, 台北 😀19", 3000ms, true},
    };
    // Without echoes (a Wayland virtual keyboard) our presses are placed as they go out; no
    // desktop there says when an application fetched a paste, so the late fetches are
    // for the echoing desktop only.
    for (const bool echoes : {true, false}) {
        for (const Case& c : cases) {
            if (!echoes && c.pasteLatency.count() > 0) continue;
            SimRunMode run(kConfig);
            run.sim.desktop.setReportsOwnEvents(echoes);
            run.launch();
            run.sim.pasteboard.copy(usersClipboard());
            if (c.pasteLatency.count() > 0) run.sim.desktop.setPasteLatency(c.pasteLatency);
            run.sim.pasteboard.countDataRequests(c.fetchesFromUs);
            if (*c.during)
                run.sim.clock.at(run.sim.clock.now() + c.at,
                                 [&run, &c] { run.sim.user.type(c.during); });
            const auto start = run.sim.clock.now();
            run.type(c.typed);
            const std::string name = std::string(c.typed) + (echoes ? "" : ", no echoes");
            EXPECT_EQ(run.fieldText(), c.expected) << name;
            EXPECT_EQ(run.sim.pasteboard.contents(), usersClipboard()) << name;
            // Nothing waits for an echo that does not come (it once took a second).
            if (std::string(c.typed) == "x;sig") {
                EXPECT_LT(run.sim.clock.now() - start, 100ms) << name;
            }
        }
    }
}

// A field of the editor that takes text in one step (an input method's
// delete-surrounding-text and commit), focused before launch.
Platform::SimElementId focusADirectTextField(SimRunMode& run) {
    const auto field = run.sim.desktop.addElement(run.editorWindow, {.takesDirectText = true});
    run.sim.desktop.focus(field);
    run.sim.loop.runUntilIdle();
    return field;
}

// `typed` at once, and `during` `at` after it, while the expansion is at work.
struct TypingDuring {
    const char* typed;
    std::chrono::milliseconds at;
    const char* during;
    const char* expected;
};

void typeWithMoreDuring(SimRunMode& run, const TypingDuring& t) {
    if (*t.during)
        run.sim.clock.at(run.sim.clock.now() + t.at, [&run, t] { run.sim.user.type(t.during); });
    run.type(t.typed);
}

std::size_t backspacesPosted(SimRunMode& run) {
    std::size_t count = 0;
    for (const Platform::Event& e : run.sim.desktop.postedEvents())
        if (e.type() == Platform::EventType::keyDown && e.keyCode() == Platform::KeyCode::backspace)
            ++count;
    return count;
}

TEST_F(RunModeOnSimDesktop, AFieldThatTakesTextDirectlyGetsTheReplacementInOneStep) {
    // The field takes 10 ms to show a replacement: keys typed 5 ms after the trigger wait.
    const TypingDuring cases[] = {
        {"x;sig", 0ms, "", "xRegards"},
        {"at ;addr", 0ms, "", "at 1 Main St, 台北 😀"}, // a clipboard snippet, no clipboard
        {"a;e12", 0ms, "", "a12"},
        {"x;sig12", 0ms, "", "xRegards12"}, // typed after the trigger before it was read
        {";sig;b", 0ms, "", "RegardsB"},
        {"x;sig", 5ms, "12", "xRegards12"},
        {"x;addr1", 5ms, "9;b", "x1 Main St, 台北 😀19B"},
    };
    for (const bool echoes : {true, false}) {
        for (const TypingDuring& c : cases) {
            SimRunMode run(kConfig);
            run.sim.desktop.setReportsOwnEvents(echoes);
            const auto field = focusADirectTextField(run);
            run.launch();
            run.sim.pasteboard.copy(usersClipboard());
            const std::int64_t clipboardChanges = run.sim.pasteboard.currentChangeCount();
            run.clearLog();
            const auto start = run.sim.clock.now();
            typeWithMoreDuring(run, c);
            const std::string name = std::string(c.typed) + (echoes ? "" : ", no echoes");
            EXPECT_EQ(run.sim.desktop.text(field), c.expected) << name;
            // Not a key of ours: no Backspace, no paste shortcut; the clipboard untouched.
            EXPECT_EQ(run.sim.desktop.postedEvents().size(), 0u) << name;
            EXPECT_GE(run.sim.textField.requests(), 1) << name;
            EXPECT_EQ(run.sim.pasteboard.currentChangeCount(), clipboardChanges) << name;
            EXPECT_EQ(run.logLines(), std::vector<std::string>{}) << name;
            if (std::string(c.typed) == "x;sig" && !*c.during) {
                EXPECT_LT(run.sim.clock.now() - start, 100ms) << name;
            }
        }
    }
}

TEST_F(RunModeOnSimDesktop, AFieldThatDoesNotTakeTheReplacementDirectlyGetsItThePlannersWay) {
    // A field that takes no text in one step, or one whose replacement fails: the keys typed
    // meanwhile were held and are let through, and today's way puts them after the
    // replacement.
    struct Case {
        bool fails; // else the field takes no text in one step at all
        TypingDuring typing;
    };
    const Case cases[] = {
        {false, {"x;sig", 0ms, "", "xRegards"}},
        {false, {"x;addr1", 0ms, "", "x1 Main St, 台北 😀1"}},
        {true, {"x;sig", 0ms, "", "xRegards"}},
        {true, {"x;sig12", 0ms, "", "xRegards12"}},
        {true, {"x;sig", 5ms, "12", "xRegards12"}},
        {true, {"x;addr1", 5ms, "9", "x1 Main St, 台北 😀19"}},
    };
    for (const Case& c : cases) {
        SimRunMode run(kConfig);
        Platform::SimElementId field = run.field;
        if (c.fails) {
            field = focusADirectTextField(run);
            run.sim.textField.setFailing(true);
        }
        run.launch();
        run.sim.pasteboard.copy(usersClipboard());
        typeWithMoreDuring(run, c.typing);
        const std::string name = std::string(c.fails ? "fails: " : "takes none: ") +
                                 c.typing.typed + " " + c.typing.during;
        EXPECT_EQ(run.sim.desktop.text(field), c.typing.expected) << name;
        EXPECT_EQ(run.sim.textField.requests(), c.fails ? 1 : 0) << name;
        EXPECT_GE(backspacesPosted(run), 1u) << name;
        EXPECT_EQ(run.sim.pasteboard.contents(), usersClipboard()) << name;
    }
}

TEST_F(RunModeOnSimDesktop, ADirectFieldIsNotAskedWhenACaretKeyCameAfterTheTrigger) {
    SimRunMode run(kConfig);
    const auto field = focusADirectTextField(run);
    run.launch();
    run.sim.user.type("x;sig");
    run.sim.user.press(Platform::KeyCode::leftArrow);
    run.type("1");
    EXPECT_EQ(run.sim.desktop.text(field), "x;sig1");
    EXPECT_EQ(run.sim.textField.requests(), 0);
}

TEST_F(RunModeOnSimDesktop, APasswordFieldGetsNoDirectReplacement) {
    SimRunMode run(kConfig);
    const auto password = run.sim.desktop.addElement(
        run.editorWindow,
        {.role = Platform::AccessibilityRole::textField,
         .subrole = std::string(Platform::AccessibilityRole::secureTextFieldSubrole),
         .takesDirectText = true});
    run.sim.desktop.focus(password);
    run.launch();
    run.type(";sig");
    EXPECT_EQ(run.sim.desktop.text(password), ";sig");
    EXPECT_EQ(run.sim.textField.requests(), 0);
    EXPECT_EQ(run.sim.desktop.postedEvents().size(), 0u);
}

TEST_F(RunModeOnSimDesktop, ADirectFieldThatDoesNotAnswerInTimeIsNotTypedIntoAsWell) {
    // The replacement may still come, or came unseen: typing it as well could put it in twice.
    struct Case {
        const char* name;
        std::chrono::milliseconds latency;
        bool unconfirmed;
    };
    const Case cases[] = {{"no answer in time", 5000ms, false}, {"went out unseen", 10ms, true}};
    for (const Case& c : cases) {
        SimRunMode run(kConfig);
        const auto field = focusADirectTextField(run);
        run.sim.textField.setLatency(c.latency);
        run.sim.textField.setUnconfirmed(c.unconfirmed);
        run.launch();
        run.clearLog();
        run.type("x;sig");
        EXPECT_EQ(run.logLines(),
                  std::vector<std::string>{"Could not follow where the keys landed; "
                                           "triggers typed meanwhile are left as typed"})
            << c.name;
        run.advance(5000ms);
        EXPECT_EQ(run.sim.desktop.text(field), "xRegards") << c.name;
        EXPECT_EQ(run.sim.desktop.postedEvents().size(), 0u) << c.name;
    }
}

TEST_F(RunModeOnSimDesktop, KeyPressesTheSystemDropsAreMadeGood) {
    // A key of ours that meets a key the user holds is dropped: whatever it should have done
    // (a Backspace, a letter, the paste shortcut) is done again.
    struct Case {
        const char* typed;
        int drops;
        std::optional<std::uint16_t> onlyKey;
        const char* expected;
    };
    const Case cases[] = {
        {"x;sig12", 1, {}, "xRegards12"},
        {"x;sig12", 3, {}, "xRegards12"},
        {"x;sig12", 20, {}, "xRegards12"},
        {"x;addr1", 3, {}, "x1 Main St, 台北 😀1"},
        {"x;addr1", 1, Platform::KeyCode::v, "x1 Main St, 台北 😀1"}, // typed instead
    };
    for (const Case& c : cases) {
        SimRunMode run(kConfig);
        run.launch();
        run.sim.pasteboard.copy(usersClipboard());
        run.sim.desktop.dropPostedKeyDowns(c.drops, c.onlyKey);
        run.type(c.typed);
        EXPECT_EQ(run.fieldText(), c.expected) << c.typed << ", " << c.drops << " dropped";
        EXPECT_EQ(run.sim.pasteboard.contents(), usersClipboard()) << c.typed;
    }
}

TEST_F(RunModeOnSimDesktop, ATriggerFromBeforeWhatTheTapLogKeepsIsLeftAsTyped) {
    // The work queue is far behind the tap: what landed after the trigger is unknown, and
    // erasing by guess could eat what the user typed before it.
    SimRunMode run(kConfig);
    run.launch();
    HeldWorkQueue held(run);
    const std::string typed = "x;sig" + std::string(Bridge::TapLog::capacity + 10, 'a');
    run.sim.user.type(typed);
    run.sim.loop.runUntilIdle();
    held.release();
    run.settle();
    EXPECT_EQ(run.fieldText(), typed);
}

TEST_F(RunModeOnSimDesktop, AnExpansionFarBehindStillReadsTheLogOnceItHasErasedAndRetyped) {
    // Thousands of keys typed ahead of a clipboard expansion: erasing them and typing them
    // again adds as many entries again to the log, which must still hold the trigger at the
    // end (it once lost it halfway, pasted anyway and never typed the keys again).
    for (const char* trigger : {";addr", ";sig"}) {
        SimRunMode run(kConfig);
        run.launch();
        run.sim.pasteboard.copy(usersClipboard());
        HeldWorkQueue held(run);
        const std::string ahead(3000, 'b');
        run.sim.user.type(std::string("x") + trigger + ahead);
        run.sim.loop.runUntilIdle();
        held.release();
        run.settle();
        const std::string replacement =
            std::string(trigger) == ";sig" ? "Regards" : "1 Main St, 台北 😀";
        EXPECT_EQ(run.fieldText(), "x" + replacement + ahead) << trigger;
        EXPECT_EQ(run.sim.pasteboard.contents(), usersClipboard()) << trigger;
    }
}

// Words with a trigger about every ten keys, now and then glued to the next word, as a
// typing tool or a remote desktop flushing its buffer sends them.
struct SteadyText {
    std::string text;
    std::vector<std::string> pieces; // plain text and triggers, in order
};

SteadyText steadyText(std::size_t keys, const std::string& trigger, unsigned seed) {
    static const char* const words[] = {"qin", "on", "be", "of", "are", "the", "sun", "a", "lo"};
    std::minstd_rand random(seed);
    SteadyText t;
    std::string plain;
    while (t.text.size() + plain.size() < keys) {
        plain += words[random() % std::size(words)];
        if (random() % 3 != 0) {
            plain += ' ';
            continue;
        }
        if (random() % 2 == 0) plain += ' ';
        t.text += plain + trigger;
        t.pieces.push_back(plain);
        t.pieces.push_back(trigger);
        plain.clear();
    }
    t.text += plain;
    t.pieces.push_back(plain);
    return t;
}

// How many triggers were replaced, or nothing when the field holds anything but the typed
// text with each trigger either replaced or left as typed.
std::optional<std::size_t> replacedTriggers(const SteadyText& typed, const std::string& trigger,
                                            const std::string& replacement,
                                            const std::string& field) {
    std::size_t at = 0;
    std::size_t replaced = 0;
    for (const std::string& piece : typed.pieces) {
        if (piece == trigger && field.compare(at, replacement.size(), replacement) == 0) {
            at += replacement.size();
            ++replaced;
        } else if (field.compare(at, piece.size(), piece) == 0) {
            at += piece.size();
        } else {
            return std::nullopt;
        }
    }
    if (at != field.size()) return std::nullopt;
    return replaced;
}

TEST_F(RunModeOnSimDesktop, SustainedFastTypingNeverDestroysTheUsersText) {
    // A key every few milliseconds for thousands of keys: expansions may fall behind and
    // leave triggers as typed, but each one changes nothing but its own trigger.
    struct Case {
        const char* trigger;
        const char* replacement;
        std::chrono::microseconds interval;
        std::chrono::microseconds tapLatency;
        std::chrono::milliseconds pasteLatency = 0ms;
    };
    const Case cases[] = {
        {";kb", "KEYS", 12ms, 0ms},      {";kb", "KEYS", 9ms, 3ms},
        {";kb", "KEYS", 5ms, 3ms},       {";cc", "CLIP", 12ms, 0ms},
        {";cc", "CLIP", 9ms, 3ms, 20ms}, {";cc", "CLIP", 5ms, 3ms, 20ms},
    };
    const std::size_t keys = 2000;
    for (const Case& c : cases) {
        SimRunMode run("snippets:\n"
                       "  - trigger: \";kb\"\n    replace: KEYS\n    mode: keys\n"
                       "  - trigger: \";cc\"\n    replace: CLIP\n    mode: clipboard\n");
        run.launch();
        run.sim.pasteboard.copy(usersClipboard());
        run.sim.desktop.setTapLatency(c.tapLatency);
        run.sim.desktop.setPasteLatency(c.pasteLatency);
        run.clearLog();
        const SteadyText typed = steadyText(keys, c.trigger, 7);
        const auto start = run.sim.clock.now();
        std::size_t i = 0;
        for (std::string_view key : Core::splitGraphemes(typed.text))
            run.sim.clock.at(start + c.interval * static_cast<int>(i++),
                             [&run, key = std::string(key)] { run.sim.user.type(key); });
        // From one scheduled moment to the next; the expansions' own waits move time too.
        const auto end = start + c.interval * static_cast<int>(i) + 10s;
        while (run.sim.clock.now() < end) {
            const auto next = std::min(run.sim.clock.nextActionTime().value_or(end), end);
            run.advance(std::chrono::duration_cast<std::chrono::milliseconds>(
                std::max(next - run.sim.clock.now(), std::chrono::microseconds(1000))));
        }
        const std::string name = std::string(c.trigger) + " every " +
                                 std::to_string(c.interval.count()) + " µs, tap " +
                                 std::to_string(c.tapLatency.count()) + " µs late";
        const std::optional<std::size_t> replaced =
            replacedTriggers(typed, c.trigger, c.replacement, run.fieldText());
        std::string log;
        for (const std::string& line : run.logLines())
            log += line + "\n";
        EXPECT_TRUE(replaced) << name << "\ntyped: " << typed.text << "\nfield: " << run.fieldText()
                              << "\nlog:\n"
                              << log;
        const std::size_t triggers = typed.pieces.size() / 2;
        if (replaced && *replaced < triggers) {
            EXPECT_NE(log, "") << name << ": triggers left without a word";
        }
        if (replaced)
            std::printf("%s: %zu of %zu triggers replaced\n", name.c_str(), *replaced, triggers);
        EXPECT_EQ(run.sim.pasteboard.contents(), usersClipboard()) << name;
    }
}

TEST_F(RunModeOnSimDesktop, ALongReplacementTypedWhileTheUserTypesOnEndsInOrder) {
    const std::string longText = "a longer keys-mode line of forty chars.";
    SimRunMode run("settings:\n  keys_max_length: 64\nsnippets:\n  - trigger: \";kl\"\n"
                   "    replace: \"" +
                   longText + "\"\n    mode: keys\n");
    run.launch();
    // One key every 7 ms from the moment the trigger is complete, for longer than typing the
    // replacement takes: many land among ours.
    const std::string more = " them like the water of the day and more words go here ok";
    for (std::size_t i = 0; i < more.size(); ++i)
        run.sim.clock.at(run.sim.clock.now() + std::chrono::milliseconds(7 * (i + 1)),
                         [&run, c = more.substr(i, 1)] { run.sim.user.type(c); });
    run.type("x;kl");
    run.advance(1000ms); // the keys still to come once the expansion is over
    EXPECT_EQ(run.fieldText(), "x" + longText + more);
    std::size_t backspaces = 0;
    for (const Platform::Event& e : run.sim.desktop.postedEvents())
        if (e.type() == Platform::EventType::keyDown && e.keyCode() == Platform::KeyCode::backspace)
            ++backspaces;
    // Each round stops at the first key of the user's among ours, so little is erased again:
    // the trigger, and about one Backspace per key that came in the way.
    EXPECT_LE(backspaces, 3 + more.size());
}

TEST_F(RunModeOnSimDesktop, WhatACorrectionErasedIsTypedAgainWhenItCannotFollow) {
    // "x;sig and" lands whole before the expansion starts: its first round erases " and" and
    // the trigger. A correction that stops short must not leave them erased.
    struct Case {
        const char* name;
        std::function<void(SimRunMode&)> trouble;
        std::string expected;
    };
    const std::string fast(120, 'k');
    const Case cases[] = {
        {"our keys stop coming back amid the erasing",
         [](SimRunMode& run) {
             const auto now = run.sim.clock.now();
             run.sim.clock.at(now + 3ms, [&run] { run.sim.desktop.loseEchoes(true); });
             run.sim.clock.at(now + 7ms, [&run] { run.sim.user.type("m"); });
         },
         "xRegards andm"},
        {"a typist faster than the rounds for many of them",
         [&fast](SimRunMode& run) {
             const auto now = run.sim.clock.now();
             for (std::size_t i = 0; i < fast.size(); ++i)
                 run.sim.clock.at(now + std::chrono::microseconds(2500 * (i + 1)),
                                  [&run] { run.sim.user.type("k"); });
         },
         "xRegards and" + fast},
    };
    for (const Case& c : cases) {
        SimRunMode run(kConfig);
        run.launch();
        run.clearLog();
        c.trouble(run);
        run.type("x;sig and");
        run.advance(1000ms);
        EXPECT_EQ(run.fieldText(), c.expected) << c.name;
    }
}

TEST_F(RunModeOnSimDesktop, ACaretKeyAfterTheTriggerLeavesItAsTyped) {
    for (std::uint16_t key : {Platform::KeyCode::leftArrow, Platform::KeyCode::returnKey}) {
        SimRunMode run(kConfig);
        run.launch();
        run.sim.user.type("x;sig");
        run.sim.user.press(key);
        run.type("1");
        EXPECT_EQ(run.fieldText(), "x;sig1") << key;
    }
}

constexpr std::uint16_t kKeyU = 32; // by ANSI position: Ctrl+U clears a shell's line

TEST_F(RunModeOnSimDesktop, AShortcutRightAfterThePasteKeepsTheNextTrigger) {
    // The replacement stood whole before the key came (a terminal's Ctrl+U at its prompt, an
    // arrow): nothing of ours was displaced, so the next trigger is no less known.
    struct Case {
        const char* name;
        std::uint16_t key;
        Platform::EventFlags flags;
    };
    const Case cases[] = {
        {"Ctrl+U", kKeyU, Platform::EventFlag::command},
        {"Left", Platform::KeyCode::leftArrow, Platform::EventFlag::none},
    };
    for (const Case& c : cases) {
        SimRunMode run(kConfig);
        run.launch();
        run.sim.pasteboard.copy(usersClipboard());
        run.clearLog();
        // Inside the restore wait (the paste goes out at about +40 ms, the clipboard back
        // 150 ms later), and the next trigger right after it.
        const auto start = run.sim.clock.now();
        run.sim.clock.at(start + 100ms, [&run, &c] { run.sim.user.press(c.key, c.flags); });
        run.sim.clock.at(start + 120ms, [&run] { run.sim.user.type(";sig"); });
        run.type("x;addr");
        EXPECT_EQ(run.fieldText(), "x1 Main St, 台北 😀Regards") << c.name;
        EXPECT_FALSE(run.logged("Could not follow where the keys landed; triggers typed "
                                "meanwhile are left as typed"))
            << c.name;
        EXPECT_EQ(run.sim.pasteboard.contents(), usersClipboard()) << c.name;
    }
}

TEST_F(RunModeOnSimDesktop, ACaretKeyInTheRestoreWaitLosesNoneOfTheUsersKeys) {
    // "1" lands before the paste and is erased with the trigger; it goes in with the paste,
    // so a key that may move the caret during the clipboard's restore wait finds it there.
    for (const std::uint16_t key : {kKeyU, Platform::KeyCode::leftArrow}) {
        SimRunMode run(kConfig);
        run.launch();
        run.sim.pasteboard.copy(usersClipboard());
        run.clearLog();
        run.sim.clock.at(run.sim.clock.now() + 100ms, [&run, key] {
            run.sim.user.press(key, key == kKeyU ? Platform::EventFlag::command
                                                 : Platform::EventFlag::none);
        });
        run.type("x;addr1");
        EXPECT_EQ(run.fieldText(), "x1 Main St, 台北 😀1") << key;
        EXPECT_EQ(run.logLines(), std::vector<std::string>{}) << key;
        EXPECT_EQ(run.sim.pasteboard.contents(), usersClipboard()) << key;
    }
}

TEST_F(RunModeOnSimDesktop, KeysTypedDuringAnExpansionFollowItInOrder) {
    SimRunMode run(kConfig);
    run.launch();
    // During the restore wait of the clipboard expansion the user goes on typing ";b".
    run.sim.clock.at(run.sim.clock.now() + 100ms, [&] { run.sim.user.type(";b"); });
    run.type("x;addr");
    EXPECT_EQ(run.fieldText(), "x1 Main St, 台北 😀B");
}

TEST_F(RunModeOnSimDesktop, PauseFromTheMenu) {
    SimRunMode run(kConfig);
    run.launch();
    run.type(";s");
    ASSERT_TRUE(run.statusBar.choose("Enable Expansion"));
    run.settle();
    EXPECT_TRUE(run.controller->status().paused);
    EXPECT_EQ(run.statusBar.shown().menu[2].checked, false);
    EXPECT_TRUE(run.statusBar.shown().menu[2].checkable) << "an empty check box";
    EXPECT_TRUE(run.statusBar.shown().appearsDisabled);
    EXPECT_EQ(run.statusBar.shown().menu[0].title, "Paused");
    run.type("ig ;sig");
    EXPECT_EQ(run.fieldText(), ";sig ;sig");

    ASSERT_TRUE(run.statusBar.choose("Enable Expansion"));
    run.settle();
    EXPECT_TRUE(run.statusBar.shown().menu[2].checked);
    run.type(" ;sig");
    EXPECT_EQ(run.fieldText(), ";sig ;sig Regards");
}

TEST_F(RunModeOnSimDesktop, BlacklistedApplication) {
    SimRunMode run(kConfig);
    run.launch();
    run.sim.user.click(run.otherAppField);
    run.type(";sig ;si");
    EXPECT_EQ(run.sim.desktop.text(run.otherAppField), ";sig ;si");
    // What was typed there cannot complete a trigger elsewhere. Switching back is no click
    // (which would reset by itself): the editor's field keeps its focus.
    run.sim.user.switchTo(SimRunMode::editorPID);
    run.settle();
    run.type("g");
    EXPECT_EQ(run.fieldText(), "g");
    run.type(" ;sig");
    EXPECT_EQ(run.fieldText(), "g Regards");
}

TEST_F(RunModeOnSimDesktop, InputMethodActive) {
    for (bool expandWhenIMEActive : {false, true}) {
        SimRunMode run(
            std::string("settings:\n  expand_when_ime_active: ") +
            (expandWhenIMEActive ? "true" : "false") +
            "\nsnippets:\n  - trigger: \";sig\"\n    replace: Regards\n    mode: keys\n");
        run.launch();
        run.sim.desktop.selectInputSource("Pinyin");
        run.settle();
        run.type(";sig");
        EXPECT_EQ(run.fieldText(), expandWhenIMEActive ? "Regards" : ";sig");
    }
}

// Fcitx5 switches without a word: the switch made after the last announcement decides, as
// read right before expanding.
TEST_F(RunModeOnSimDesktop, AnUnannouncedSwitchDecidesTheExpansionAfterIt) {
    struct Case {
        const char* name;
        const char* announced;
        const char* switchedTo;
        bool expandWhenIMEActive;
        std::chrono::milliseconds pause; // between the switch and the trigger
        std::string fieldAfter;
    };
    const Case cases[] = {
        {"to an input method", "US", "Pinyin", false, 0ms, ";sig"},
        // Keys under an input method are dropped until a look shows the layout back.
        {"back to a layout at once", "Pinyin", "US", false, 0ms, ";sig"},
        {"back to a layout, a second later", "Pinyin", "US", false, 1000ms, "Regards"},
        {"to an input method, allowed", "US", "Pinyin", true, 0ms, "Regards"},
        {"back to a layout, allowed", "Pinyin", "US", true, 0ms, "Regards"},
    };
    for (const Case& c : cases) {
        SimRunMode run(
            std::string("settings:\n  expand_when_ime_active: ") +
            (c.expandWhenIMEActive ? "true" : "false") +
            "\nsnippets:\n  - trigger: \";sig\"\n    replace: Regards\n    mode: keys\n");
        run.launch();
        run.sim.desktop.selectInputSource(c.announced);
        run.settle();
        run.sim.desktop.selectInputSourceUnannounced(c.switchedTo);
        if (c.pause.count() > 0) run.advance(c.pause);
        run.type(";sig");
        EXPECT_EQ(run.fieldText(), c.fieldAfter) << c.name;
    }
}

TEST_F(RunModeOnSimDesktop, OnlyACompletedTriggerAsksForTheInputSource) {
    SimRunMode run(kConfig);
    run.launch();
    const int before = run.sim.desktop.selectionRefreshes();
    run.type("hello ;si");
    EXPECT_EQ(run.sim.desktop.selectionRefreshes(), before);
    run.type("g");
    EXPECT_EQ(run.sim.desktop.selectionRefreshes(), before + 1);
    EXPECT_EQ(run.fieldText(), "hello Regards");
}

TEST_F(RunModeOnSimDesktop, AFocusChangeInsideTheApplicationAsksForTheInputSource) {
    SimRunMode run(kConfig);
    run.launch();
    const int before = run.sim.desktop.selectionRefreshes();
    run.sim.desktop.selectInputSourceUnannounced("Pinyin");
    run.sim.desktop.focus(run.otherField);
    run.settle();
    EXPECT_EQ(run.sim.desktop.selectionRefreshes(), before + 1);
    EXPECT_EQ(run.sim.desktop.selectedInputSourceID(), "Pinyin");
}

TEST_F(RunModeOnSimDesktop, SecureInputPausesAndResumes) {
    SimRunMode run(kConfig);
    run.launch();
    // Keys typed under Secure Input never reach the tap; what the pause can be seen doing is
    // dropping the trigger begun before it, so it is not completed after it.
    run.type(";si");
    run.sim.desktop.setSecureInput(true);
    run.advance(3000ms);
    EXPECT_TRUE(run.logged("Secure Input turned on; pausing expansion"));
    EXPECT_EQ(run.statusBar.shown().symbol, "lock.fill");
    EXPECT_TRUE(run.controller->status().secureInput);
    run.type("x;sig");
    EXPECT_EQ(run.fieldText(), ";six;sig");

    run.sim.desktop.setSecureInput(false);
    run.advance(1000ms);
    EXPECT_TRUE(run.logged("Secure Input turned off; resuming expansion"));
    run.sim.desktop.setText(run.field, ";si");
    run.type("g");
    EXPECT_EQ(run.fieldText(), ";sig");
    run.type(" ;sig");
    EXPECT_EQ(run.fieldText(), ";sig Regards");
}

// Opening any menu, or Alt-Tab, grabs the keyboard just as a screen locker does: every grab
// pauses, but only one that lasts changes the icon, the tooltip and the log.
TEST_F(RunModeOnSimDesktop, OnlyALastingGrabShowsAsSecureInput) {
    struct Case {
        const char* name;
        std::chrono::milliseconds held; // polls come every second from launch
        bool shown;
    };
    const Case cases[] = {
        {"a menu seen by one poll", 1000ms, false},
        {"a menu seen by two polls", 2000ms, false},
        {"a screen locker", 3000ms, true},
    };
    for (const auto& c : cases) {
        SimRunMode run(kConfig);
        run.launch();
        run.clearLog();
        run.type(";si");
        run.sim.desktop.setSecureInput(true);
        run.advance(c.held);
        EXPECT_EQ(run.controller->status().secureInput, c.shown) << c.name;
        EXPECT_EQ(run.statusBar.shown().symbol, c.shown ? "lock.fill" : "keyboard") << c.name;
        EXPECT_EQ(run.statusBar.shown().toolTip.find("Secure Input") != std::string::npos, c.shown)
            << c.name << ": " << run.statusBar.shown().toolTip;
        EXPECT_EQ(run.logged("Secure Input turned on; pausing expansion"), c.shown) << c.name;

        run.sim.desktop.setSecureInput(false);
        run.advance(1000ms);
        EXPECT_EQ(run.logged("Secure Input turned off; resuming expansion"), c.shown) << c.name;
        EXPECT_EQ(run.statusBar.shown().symbol, "keyboard") << c.name;
        // Paused all the same: the trigger begun before the grab is not completed after it.
        run.type("g");
        EXPECT_EQ(run.fieldText(), ";sig") << c.name;
        run.type(" ;sig");
        EXPECT_EQ(run.fieldText(), ";sig Regards") << c.name;
    }
}

TEST_F(RunModeOnSimDesktop, AFailedReloadKeepsThePreviousConfiguration) {
    SimRunMode run(kConfig);
    run.launch();
    run.writeConfig("snippets:\n  - trigger: [broken\n");
    ASSERT_TRUE(run.statusBar.choose("Reload Config"));
    run.settle();
    const std::vector<Platform::MenuItem>& menu = run.statusBar.shown().menu;
    ASSERT_GE(menu.size(), 2u);
    EXPECT_EQ(menu[1].title.rfind("⚠ Config file has errors; keeping the previous one: ", 0), 0u)
        << menu[1].title;
    EXPECT_EQ(run.controller->status().snippetCount, 5);
    run.type(";sig");
    EXPECT_EQ(run.fieldText(), "Regards");

    run.writeConfig("snippets:\n  - trigger: \";new\"\n    replace: N\n    mode: keys\n");
    ASSERT_TRUE(run.statusBar.choose("Reload Config"));
    run.settle();
    EXPECT_EQ(run.controller->status().configProblem, std::nullopt);
    run.type(" ;sig ;new");
    EXPECT_EQ(run.fieldText(), "Regards ;sig N");
}

TEST_F(RunModeOnSimDesktop, APermissionGrantedAtAPoll) {
    struct Case {
        const char* name;
        std::optional<std::string> bundle;
        bool spawnFails;
        bool restartRequired;
        bool restartsInPlace; // a bare executable (Linux): run mode starts it again
    };
    const Case cases[] = {
        {"bare executable", std::nullopt, false, false, true},
        {"bundle", "/Applications/Vantrel.app", false, false, false},
        {"bundle whose script cannot start", "/Applications/Vantrel.app", true, true, false},
    };
    for (const Case& c : cases) {
        SimRunMode run(kConfig);
        run.sim.process.setBundlePath(c.bundle);
        run.sim.process.setSpawnFails(c.spawnFails);
        run.sim.desktop.setAccessibilityTrusted(false);
        run.launch();
        EXPECT_EQ(run.controller->status().missingPermissions,
                  std::vector<std::string>{"Accessibility"});
        EXPECT_EQ(run.statusBar.shown().symbol, "exclamationmark.triangle");
        run.sim.desktop.setAccessibilityTrusted(true);
        run.advance(1000ms);
        EXPECT_TRUE(run.logged("Permissions granted; restarting to apply them")) << c.name;
        EXPECT_EQ(run.controller->status().restartRequired, c.restartRequired) << c.name;
        EXPECT_EQ(run.sim.process.spawns().size(), c.bundle && !c.spawnFails ? 1u : 0u) << c.name;
        EXPECT_EQ(run.sim.process.restartRequested(), c.restartsInPlace) << c.name;
        if (c.restartRequired) {
            EXPECT_EQ(run.statusBar.shown().menu[0].title,
                      "Permissions granted; quit and reopen Vantrel to apply them")
                << c.name;
        } else {
            EXPECT_TRUE(run.sim.loop.hasPendingTerminate()) << c.name;
        }
    }
}

TEST_F(RunModeOnSimDesktop, PausingDropsAPartlyTypedTrigger) {
    SimRunMode run(kConfig);
    run.launch();
    run.type(";si");
    run.controller->setPaused(true);
    run.controller->setPaused(false);
    run.type("g");
    EXPECT_EQ(run.fieldText(), ";sig");
}

TEST_F(RunModeOnSimDesktop, DisabledInTheConfiguration) {
    SimRunMode run("settings:\n  enabled: false\n" + kConfig.substr(kConfig.find("apps:")));
    run.launch();
    EXPECT_EQ(run.statusBar.shown().menu[0].title, "Disabled in config (settings.enabled: false)");
    run.type(";sig ;si");
    EXPECT_EQ(run.fieldText(), ";sig ;si");
    run.writeConfig(kConfig);
    ASSERT_TRUE(run.statusBar.choose("Reload Config"));
    run.settle();
    run.type("g"); // nothing typed while disabled completes a trigger
    EXPECT_EQ(run.fieldText(), ";sig ;sig");
    run.type(" ;sig");
    EXPECT_EQ(run.fieldText(), ";sig ;sig Regards");

    // The buffer starts empty after a reload: a trigger begun before it stays unfinished.
    run.type(" ;si");
    ASSERT_TRUE(run.statusBar.choose("Reload Config"));
    run.settle();
    run.type("g");
    EXPECT_EQ(run.fieldText(), ";sig ;sig Regards ;sig");
}

TEST_F(RunModeOnSimDesktop, ApplicationOverrideModeAndSnippetMode) {
    const std::string config = "settings:\n"
                               "  default_mode: clipboard\n"
                               "apps:\n"
                               "  overrides:\n"
                               "    - bundle_id: com.example.EDITOR\n"
                               "      mode: keys\n"
                               "snippets:\n"
                               "  - trigger: \";a\"\n"
                               "    replace: typed\n"
                               "  - trigger: \";b\"\n"
                               "    replace: pasted\n"
                               "    mode: clipboard\n";
    SimRunMode run(config);
    run.launch();
    const std::int64_t count = run.sim.pasteboard.currentChangeCount();
    run.type(";a");
    EXPECT_EQ(run.fieldText(), "typed");
    EXPECT_EQ(run.sim.pasteboard.currentChangeCount(), count); // no clipboard involved
    run.type(" ;b");
    EXPECT_EQ(run.fieldText(), "typed pasted");
    EXPECT_GT(run.sim.pasteboard.currentChangeCount(), count);
}

// What the last paste shortcut posted was: its key code and modifiers.
std::optional<std::pair<std::uint16_t, Platform::EventFlags>> lastShortcut(SimRunMode& run) {
    std::optional<std::pair<std::uint16_t, Platform::EventFlags>> found;
    for (const Platform::Event& e : run.sim.desktop.postedEvents())
        if (e.type() == Platform::EventType::keyDown && e.flags() != Platform::EventFlag::none)
            found = std::pair{e.keyCode(), e.flags()};
    return found;
}

TEST_F(RunModeOnSimDesktop, ATerminalIsPastedIntoWithItsOwnShortcut) {
    namespace EventFlag = Platform::EventFlag;
    const std::string overrides = "apps:\n"
                                  "  overrides:\n"
                                  "    - bundle_id: com.example.editor\n"
                                  "      paste_shortcut: ctrl+v\n";
    struct Case {
        const char* name;
        std::string config;
        std::string fieldAfter;
        Platform::EventFlags flags;
    };
    const Case cases[] = {
        // A terminal's Ctrl+V pastes nothing: the text lands only through Ctrl+Shift+V.
        {"the focused element is a terminal", kConfig, "$ 1 Main St, 台北 😀",
         EventFlag::command | EventFlag::shift},
        {"the user's override wins", overrides + kConfig.substr(kConfig.find("snippets:")), "$ ",
         EventFlag::command},
    };
    for (const Case& c : cases) {
        SimRunMode run(c.config);
        const auto terminal = run.sim.desktop.addElement(
            run.editorWindow, {Platform::AccessibilityRole::terminal, std::nullopt, "$ "});
        run.sim.desktop.focus(terminal);
        run.launch();
        run.sim.pasteboard.copy(usersClipboard());
        run.clearLog();
        run.type(";addr");
        EXPECT_EQ(run.sim.desktop.text(terminal), c.fieldAfter) << c.name;
        EXPECT_EQ(lastShortcut(run), (std::pair{Platform::KeyCode::v, c.flags})) << c.name;
        EXPECT_EQ(run.sim.pasteboard.contents(), usersClipboard()) << c.name;
    }
}

TEST_F(RunModeOnSimDesktop, ALineBreakIsNeverTypedIntoATerminal) {
    const std::string config = "snippets:\n"
                               "  - trigger: \";rm\"\n"
                               "    replace: \"ls\\nrm -rf x\"\n";
    SimRunMode run(config);
    const auto terminal = run.sim.desktop.addElement(
        run.editorWindow, {Platform::AccessibilityRole::terminal, std::nullopt, "$ "});
    run.sim.desktop.focus(terminal);
    run.launch();
    run.sim.pasteboard.copy(usersClipboard());
    // Unsaved, the clipboard cannot be borrowed: elsewhere the text would be typed.
    run.sim.pasteboard.failSnapshots(Platform::SnapshotFailure::timedOut);
    run.clearLog();
    run.type(";rm");
    EXPECT_EQ(run.sim.desktop.text(terminal), "$ ;rm");
    EXPECT_EQ(run.logLines(),
              std::vector<std::string>{"The clipboard could not be saved, and typing this "
                                       "replacement into a terminal would run a command; "
                                       "expansion cancelled"});
    EXPECT_EQ(run.sim.pasteboard.contents(), usersClipboard());

    // A text field gets it typed (the simulated one keeps no line break).
    run.sim.desktop.focus(run.field);
    run.type(";rm");
    EXPECT_EQ(run.fieldText(), "lsrm -rf x");
}

TEST_F(RunModeOnSimDesktop, AFocusChangeInsideTheApplicationDropsAPartlyTypedTrigger) {
    SimRunMode run(kConfig);
    run.launch();
    run.type(";si");
    // The application moves the focus itself: no click, no key that resets on its own.
    run.sim.desktop.focus(run.otherField);
    run.settle();
    run.type("g");
    EXPECT_EQ(run.sim.desktop.text(run.otherField), "g");
}

TEST_F(RunModeOnSimDesktop, SecureInputAlreadyOnAtLaunch) {
    SimRunMode run(kConfig);
    run.sim.desktop.setSecureInput(true);
    run.launch();
    // It may be a menu open at start-up: told of once it has lasted.
    EXPECT_FALSE(run.logged("Secure Input turned on; pausing expansion"));
    run.advance(2000ms);
    EXPECT_TRUE(run.logged("Secure Input turned on; pausing expansion"));
    EXPECT_EQ(run.statusBar.shown().symbol, "lock.fill");
}

TEST_F(RunModeOnSimDesktop, AWithdrawnPermissionAsksForNoRestart) {
    SimRunMode run(kConfig);
    run.launch();
    run.sim.desktop.setInputMonitoringGranted(false);
    run.advance(1000ms);
    EXPECT_EQ(run.controller->status().missingPermissions,
              std::vector<std::string>{"Input Monitoring"});
    EXPECT_FALSE(run.logged("Permissions granted; restarting to apply them"));
    EXPECT_FALSE(run.controller->status().restartRequired);
    EXPECT_TRUE(run.controller->status().listening); // the tap is never stopped by the poll
}

TEST_F(RunModeOnSimDesktop, AnInvalidFileAtLaunchThenFixed) {
    SimRunMode run("snippets: [\n");
    run.launch();
    const std::optional<std::string> problem = run.controller->status().configProblem;
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->rfind("Config file has errors; keeping the previous one: ", 0), 0u);
    EXPECT_TRUE(run.logged(*problem));
    EXPECT_EQ(run.controller->status().snippetCount, 0);
    run.type(";sig");
    EXPECT_EQ(run.fieldText(), ";sig");

    run.writeConfig(kConfig);
    ASSERT_TRUE(run.statusBar.choose("Reload Config"));
    run.settle();
    EXPECT_EQ(run.controller->status().configProblem, std::nullopt);
    run.type(" ;sig");
    EXPECT_EQ(run.fieldText(), ";sig Regards");
}

TEST_F(RunModeOnSimDesktop, PastesWithTheLayoutsOwnVKey) {
    for (const char* source : {"Dvorak", "Russian"}) {
        SimRunMode run(kConfig);
        run.launch();
        run.sim.desktop.selectInputSource(source);
        run.settle();
        run.sim.pasteboard.copy(usersClipboard());
        // A Russian layout cannot type the trigger; the expansion is driven directly.
        if (std::string(source) == "Dvorak") {
            run.type(";addr");
        } else {
            for (const char* c : {";", "a", "d", "d", "r"})
                run.controller->workQueue().async(
                    [&run, c] { run.controller->process(Core::InputEvent::character(c)); });
            run.settle();
        }
        EXPECT_NE(run.fieldText().find("1 Main St, 台北 😀"), std::string::npos)
            << source << ": " << run.fieldText();
        EXPECT_EQ(run.sim.pasteboard.contents(), usersClipboard()) << source;
    }
}

TEST_F(RunModeOnSimDesktop, MissingPermissionNamesInChinese) {
    Core::Language::setCurrent(Core::Language::traditionalChinese);
    SimRunMode run(kConfig);
    run.sim.desktop.setAccessibilityTrusted(false);
    run.sim.desktop.setInputMonitoringGranted(false);
    run.launch();
    EXPECT_EQ(run.controller->status().missingPermissions,
              (std::vector<std::string>{"輔助使用", "輸入監控"}));
    EXPECT_EQ(run.statusBar.shown().menu[0].title, "缺少權限：輔助使用、輸入監控");
    EXPECT_EQ(run.statusBar.shown().toolTip, "Vantrel：缺少權限：輔助使用、輸入監控");
}

} // namespace
} // namespace VantrelTest
