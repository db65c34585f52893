/*
 * Runs the program as a child process to pin how its command line is read: help, refusals, and the
 * options removed before a command is chosen. The fixture prepares a temporary home with a valid
 * config outside the default location, and its run helper starts each child in that home with a
 * chosen language. Tests then compare standard output, standard error and status, using tables of
 * cases where the steps are the same.
 */
#include "tests/app/app_test_env.h"

#include <gtest/gtest.h>

namespace VantrelTest {
namespace {

// Holds one snippet, which is where the "1 snippets" expected from `check` further down comes
// from.
const std::string kGoodConfig = "snippets:\n  - trigger: \";hi\"\n    replace: Hello\n";

class CommandLine : public ::testing::Test {
protected:
    // The config goes to the home's root, not to the default directory, so a run that reports it
    // as loaded must have taken the path from --config.
    void SetUp() override {
        std::filesystem::create_directories(home.path() / ".config" / "vantrel");
        ::chmod((home.path() / ".config" / "vantrel").c_str(), 0700);
        writeFile(home.path() / "cfg.yaml", kGoodConfig);
    }
    // The working directory is the home itself, so the relative path `cfg.yaml` and `~/cfg.yaml`
    // name the same file.
    ProcessResult run(const std::vector<std::string>& args, const std::string& language = "en") {
        return runVantrel(args, userEnvironment(home, language), home.path());
    }
    TempHome home;
};

TEST_F(CommandLine, HelpInBothLanguages) {
    for (const char* flag : {"help", "-h", "--help"}) {
        ProcessResult en = run({flag});
        EXPECT_EQ(en.out, kUsageEnglish + "\n") << flag;
        EXPECT_EQ(en.err, "");
        EXPECT_EQ(en.status, 0);
    }
    EXPECT_EQ(run({"help"}, "zh_TW").out, kUsageChinese + "\n");
    // The launch argument overrides the environment, and is not taken for a command.
    EXPECT_EQ(run({"-AppleLanguages", "(zh-Hant)", "help"}).out, kUsageChinese + "\n");
    // The override works after the command as well as before it, and in both directions: here
    // English wins over a zh_TW environment.
    EXPECT_EQ(run({"help", "-AppleLanguages", "(en)"}, "zh_TW").out, kUsageEnglish + "\n");
}

TEST_F(CommandLine, RefusalsGoToTheLogWithStatusOne) {
    struct Case {
        std::vector<std::string> args;
        std::string language;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"help", "--config"}, "en", "[vantrel] --config requires a path\n"},
        {{"help", "--config"}, "zh_TW", "[vantrel] --config 後面要接路徑\n"},
        {{"--config", "a.yaml", "--config", "b.yaml", "check"},
         "en",
         "[vantrel] Too many arguments.\n\n" + kUsageEnglish + "\n"},
        {{"validate", "check"}, "zh_TW", "[vantrel] 參數太多。\n\n" + kUsageChinese + "\n"},
        {{"Help"}, "en", "[vantrel] Unknown command \"Help\".\n\n" + kUsageEnglish + "\n"},
        {{"VALIDATE"}, "zh_TW", "[vantrel] 不認得的指令「VALIDATE」。\n\n" + kUsageChinese + "\n"},
        {{"\x1b[2J"}, "en", "[vantrel] Unknown command \"\\u{1B}[2J\".\n\n" + kUsageEnglish + "\n"},
    };
    for (const Case& c : cases) {
        ProcessResult r = run(c.args, c.language);
        EXPECT_EQ(r.err, c.err) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 1);
    }
}

TEST_F(CommandLine, ConfigOptionAndSystemArgumentsAreFilteredBeforeDispatch) {
    const std::string validHome = "Config file ~/cfg.yaml is valid\n";
    struct Case {
        std::vector<std::string> args;
        std::string outStartsWith;
    };
    // However the path is given, the output shows it as ~/cfg.yaml, so one expected line fits all
    // the `validate` cases.
    const std::vector<Case> cases = {
        {{"validate", "--config", "~/cfg.yaml"}, validHome},
        {{"--config", "~/cfg.yaml", "validate"}, validHome},
        {{"validate", "--config", "cfg.yaml"}, validHome}, // relative to the working directory
        {{"-psn_0_1234", "validate", "-psn_1", "--config", "cfg.yaml"}, validHome},
        {{"-AppleLanguages", "(en)", "validate", "--config", "cfg.yaml"}, validHome},
        // The permission lines come first; the config line shows the option was taken.
        {{"check", "-psn_0_1234", "--config", "cfg.yaml"},
         "✗ Accessibility\n✗ Input Monitoring\n✓ Secure Input is off\n"
         "✓ Config file ~/cfg.yaml: 1 snippets\n"},
    };
    for (const Case& c : cases) {
        ProcessResult r = run(c.args);
        // Compares just the start, because `check` goes on to print guidance when permissions are
        // missing.
        EXPECT_EQ(r.out.substr(0, c.outStartsWith.size()), c.outStartsWith)
            << ::testing::PrintToString(c.args) << "\n"
            << r.err;
    }
}

} // namespace
} // namespace VantrelTest
