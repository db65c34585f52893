/*
 * Runs the `check` command as a child process and pins its standard output, standard error and
 * exit status, with and without an X display. Each test writes a config into a temporary home,
 * derives the child's environment from that home, adds display variables where the case needs
 * them, and starts the program in "/". Tests that need an X server start their own and skip when
 * it cannot be used. Together the cases show that missing permissions decide the status, while a
 * broken config does not.
 */
#include "tests/app/app_test_env.h"
#include "tests/app/xvfb_server.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace VantrelTest {
namespace {

namespace fs = std::filesystem;

// Compared byte for byte with the end of standard output, so a change to the program's wording or
// line breaks has to be made here too.
const std::string kGuidanceEnglish =
    "Two permissions are required. Run Vantrel inside your X11 session (DISPLAY must be set):\n"
    "  1. Accessibility: to send the backspace and paste keystrokes (the XTEST extension)\n"
    "  2. Input Monitoring: to detect triggers (the RECORD extension)\n"
    "If a permission still shows as missing once the display is there, quit and reopen the app.\n"
    "If the X server lacks XTEST or RECORD, enable the extension in its configuration (see "
    "README),\n"
    "or run the app in a desktop session whose X server has both.\n";

const std::string kGuidanceChinese =
    "需要兩項權限才能運作，請在 X11 桌面工作階段中執行本程式（須設定 DISPLAY）：\n"
    "  1. 輔助使用（Accessibility）：用來送出回刪與貼上按鍵（XTEST 擴充功能）\n"
    "  2. 輸入監控（Input Monitoring）：用來偵測觸發詞（RECORD 擴充功能）\n"
    "顯示器可用後若仍顯示缺少權限，請結束並重新開啟本程式。\n"
    "X 伺服器缺少 XTEST 或 RECORD 時，在其設定中啟用該擴充功能（見 README），"
    "或改在兩者皆具備的桌面工作階段中執行本程式。\n";

// Can be called again in the same home: the first test replaces its valid config with a broken one
// this way. The path has to match the `~/.config/vantrel/config.yaml` that `check` prints.
void writeConfig(const TempHome& home, const std::string& text) {
    const fs::path dir = home.path() / ".config" / "vantrel";
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0700);
    writeFile(dir / "config.yaml", text);
}

TEST(Check, WithoutADisplayBothPermissionsAreMissing) {
    TempHome home;
    writeConfig(home, "snippets:\n  - trigger: a;\n    replace: b\n");
    ProcessResult en = runVantrel({"check"}, userEnvironment(home), "/");
    // The whole output is pinned, including the blank line that separates the results from the
    // guidance.
    EXPECT_EQ(en.out, "✗ Accessibility\n✗ Input Monitoring\n✓ Secure Input is off\n"
                      "✓ Config file ~/.config/vantrel/config.yaml: 1 snippets\n\n" +
                          kGuidanceEnglish);
    EXPECT_EQ(en.err, "");
    EXPECT_EQ(en.status, 1);

    // A number where a list belongs makes the config invalid. Status 1 proves nothing about the
    // config here, since both permissions are missing as well; the test with both permissions
    // separates the two.
    writeConfig(home, "snippets: 3\n");
    ProcessResult zh = runVantrel({"check"}, userEnvironment(home, "zh_TW"), "/");
    const std::string head = "✗ 輔助使用（Accessibility）\n✗ 輸入監控（Input Monitoring）\n"
                             "✓ 安全輸入（Secure Input）未開啟\n✗ 設定檔：";
    EXPECT_EQ(zh.out.substr(0, head.size()), head);
    // The text of the config error between head and tail is left open. The extra 1 takes in the
    // newline before the guidance, so the guidance must start on a new line. Sizes count UTF-8
    // bytes, which suits substr.
    EXPECT_EQ(zh.out.substr(zh.out.size() - kGuidanceChinese.size() - 1), "\n" + kGuidanceChinese);
    EXPECT_EQ(zh.status, 1);
}

// A private X server with XTEST and RECORD: both permissions are there.
TEST(Check, WithBothPermissionsABrokenConfigStillPasses) {
#ifndef VANTREL_WITH_X11
    GTEST_SKIP() << "built without the X11 backend";
#endif
    XvfbServer x;
    if (!x.running()) GTEST_SKIP() << "Xvfb is not installed";
    TempHome home;
    writeConfig(home, "snippets: 3\n");
    auto env = userEnvironment(home);
    env["DISPLAY"] = x.display();
    ProcessResult r = runVantrel({"check"}, env, "/");
    // Everything before the config line must be exactly these three lines. Without a config line,
    // find gives npos, substr returns the whole output, and the next check reports the absence.
    EXPECT_EQ(r.out.substr(0, r.out.find("✗ Config file: ")),
              "✓ Accessibility\n✓ Input Monitoring\n✓ Secure Input is off\n");
    EXPECT_NE(r.out.find("✗ Config file: "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Two permissions"), std::string::npos);
    // No session bus in this environment, so no accessibility bus either.
    EXPECT_NE(r.out.find("✗ No accessibility bus: password fields, lists and buttons cannot be "
                         "recognised\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.status, 0);
}

// A display that lacks what the X11 backend needs is named with what it lacks, once; `check`
// then speaks for X11 on the headless desktop.
TEST(Check, ADisplayWithoutXTestSaysWhatItLacks) {
    // The server runs but has its XTEST extension switched off, so the display answers and yet
    // cannot serve the backend.
    XvfbServer x({"-extension", "XTEST"});
    if (auto why = whyNoX11(x)) GTEST_SKIP() << *why;
    TempHome home;
    writeConfig(home, "snippets:\n  - trigger: a;\n    replace: b\n");
    for (const char* language : {"en", "zh_TW"}) {
        auto env = userEnvironment(home, language);
        env["DISPLAY"] = x.display();
        ProcessResult r = runVantrel({"check"}, env, "/");
        const bool english = std::string(language) == "en";
        // Equality on the whole of standard error is what proves the message comes once: a second
        // copy would make the strings differ.
        EXPECT_EQ(r.err, english ? "[vantrel] The X display " + x.display() +
                                       " lacks XTEST; Vantrel starts on it once it has XKB, "
                                       "XTEST and XFIXES\n"
                                 : "[vantrel] X 顯示器 " + x.display() +
                                       " 缺少 XTEST；具備 XKB、XTEST 與 XFIXES 後 Vantrel "
                                       "才會在其上啟動\n");
        const std::string& guidance = english ? kGuidanceEnglish : kGuidanceChinese;
        // Takes as many bytes from the end as the guidance has, so the result lines before it are
        // not pinned here.
        EXPECT_EQ(r.out.substr(r.out.size() - guidance.size()), guidance) << r.out;
        EXPECT_EQ(r.status, 1);
    }
}

// In a Wayland session the Wayland backend is asked first; while it cannot open (here: no
// compositor answers), X11 serves XWayland's windows after one line.
TEST(Check, InAWaylandSessionXWaylandServesAfterOneLine) {
    XvfbServer x;
    if (auto why = whyNoX11(x)) GTEST_SKIP() << *why;
    TempHome home;
    writeConfig(home, "snippets:\n  - trigger: a;\n    replace: b\n");
    auto env = userEnvironment(home);
    env["DISPLAY"] = x.display();
    // Both variables describe a Wayland session, while DISPLAY still points at the working X
    // server that stands in for XWayland.
    env["WAYLAND_DISPLAY"] = "wayland-0";
    env["XDG_SESSION_TYPE"] = "wayland";
    ProcessResult r = runVantrel({"check"}, env, "/");
    EXPECT_EQ(r.err, "[vantrel] No Wayland compositor answers at wayland-0: native Wayland "
                     "windows are not reached, only X11 windows (through XWayland)\n");
    // Cutting at the Secure Input line leaves just the permission lines, which must both pass
    // through X11 although Wayland could not be opened.
    EXPECT_EQ(r.out.substr(0, r.out.find("✓ Secure Input")),
              "✓ Accessibility\n✓ Input Monitoring\n")
        << r.out;
    EXPECT_EQ(r.status, 0);
}

} // namespace
} // namespace VantrelTest
