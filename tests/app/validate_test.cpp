/*
 * Runs the program's validate command on a config file in a temporary home and compares exit
 * status, standard output and standard error. The fixture's validate() writes the file before it
 * starts the program, so a case is just a text, a language and a file mode. A good config gives
 * status 0 and a report on standard output; a bad one gives status 1 and a single log line on
 * standard error.
 */
#include "tests/app/app_test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace VantrelTest {
namespace {

namespace fs = std::filesystem;

class Validate : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir);
        ::chmod(dir.c_str(), 0700);
    }
    ProcessResult validate(const std::string& text, const std::string& language = "en",
                           unsigned mode = 0600) {
        writeFile(file, text, mode);
        return runVantrel({"validate"}, userEnvironment(home, language), "/");
    }
    TempHome home;
    // Members initialise in declaration order: dir needs home, and file needs dir, so the three
    // must stay in this sequence.
    fs::path dir = home.path() / ".config" / "vantrel";
    fs::path file = dir / "config.yaml";
};

TEST_F(Validate, ListsSnippetsModesAndWarnings) {
    const std::string config = "settings:\n"
                               "  default_mode: keys\n"
                               "  keys_max_length: 10\n"
                               "apps:\n"
                               "  blacklist: [x]\n";
    // Flow collections are refused: the error goes to the log alone.
    ProcessResult bad = validate(config);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;

    // The snippets sit around the limit of 10. "{{date}}" is 8 characters as written but counts as
    // the 10 it expands to, so it is still typed as keys; "eleven char" has 11 and goes to the
    // clipboard. 中文 counts as 2 characters, not 6 bytes, yet goes to the clipboard too. ";ab" gets
    // there through its own mode. ";dx" can never fire, because ";d" completes first.
    const std::string good = "settings:\n"
                             "  default_mode: keys\n"
                             "  keys_max_length: 10\n"
                             "apps:\n"
                             "  blacklist:\n"
                             "    - com.example.a\n"
                             "  overrides:\n"
                             "    - bundle_id: com.example.b\n"
                             "      mode: clipboard\n"
                             "    - bundle_id: XTerm\n"
                             "      paste_shortcut: ctrl+shift+v\n"
                             "snippets:\n"
                             "  - trigger: \";d\"\n"
                             "    replace: \"{{date}}\"\n"
                             "  - trigger: \";long\"\n"
                             "    replace: eleven char\n"
                             "  - trigger: \";cjk\"\n"
                             "    replace: 中文\n"
                             "  - trigger: \";e\"\n"
                             "    replace: \"\"\n"
                             "  - trigger: \";ab\"\n"
                             "    replace: x\n"
                             "    mode: clipboard\n"
                             "  - trigger: \";dx\"\n"
                             "    replace: never\n";
    ProcessResult en = validate(good);
    ASSERT_EQ(en.status, 0) << en.err;
    EXPECT_EQ(en.err, "");
    const std::string expectedEnglish = "Config file ~/.config/vantrel/config.yaml is valid\n"
                                        "6 snippets, 1 blacklisted apps, 2 app overrides\n"
                                        "  XTerm  pastes with ctrl+shift+v\n"
                                        "  ;d  →  keys, 10 characters\n"
                                        "  ;long  →  clipboard, 11 characters\n"
                                        "  ;cjk  →  clipboard, 2 characters\n"
                                        "  ;e  →  keys, 0 characters\n"
                                        "  ;ab  →  clipboard, 1 characters\n"
                                        "  ;dx  →  keys, 5 characters\n";
    // Only the start is compared, since the warning follows the list. The min() below keeps
    // substr() from throwing when the output is shorter than expected, so the test fails with a
    // message instead.
    EXPECT_EQ(en.out.substr(0, expectedEnglish.size()), expectedEnglish);
    // The shadowed trigger gets a warning line of its own.
    const std::string tail = en.out.substr(std::min(en.out.size(), expectedEnglish.size()));
    EXPECT_EQ(tail.rfind("Warning: ", 0), 0u) << tail;
    EXPECT_NE(tail.find(";dx"), std::string::npos) << tail;

    ProcessResult zh = validate(good, "zh_TW");
    ASSERT_EQ(zh.status, 0) << zh.err;
    // Cuts the output before the first snippet line. If that line is missing, find() returns npos,
    // the whole output is compared and the check fails.
    EXPECT_EQ(zh.out.substr(0, zh.out.find("  ;d ")),
              "設定檔 ~/.config/vantrel/config.yaml 正確\n片段 6 則、黑名單 1 筆、App 覆寫 2 筆\n"
              "  XTerm  以 ctrl+shift+v 貼上\n");
    EXPECT_NE(zh.out.find("  ;cjk  →  clipboard，2 字\n"), std::string::npos) << zh.out;
    // The leading newline proves that the warning starts a line of its own.
    EXPECT_NE(zh.out.find("\n警告："), std::string::npos) << zh.out;
}

TEST_F(Validate, EveryFailureIsOneLogLineAndStatusOne) {
    struct Case {
        const char* name;
        std::string text;
        unsigned mode;
        std::string err; // empty: any single line
    };
    const Case cases[] = {
        {"writable by others", "snippets: []\n", 0666,
         "[vantrel] ~/.config/vantrel/config.yaml can be modified by other users; fix it with: "
         "chmod go-w ~/.config/vantrel/config.yaml\n"},
        {"not UTF-8", "snippets:\n  - trigger: \"\xFF\"\n", 0600, ""},
        {"bad YAML", "a: 'unterminated\n", 0600, ""},
        // A NUL inside the quoted text must not cut the message short.
        {"NUL in a key", "\"\\x1b[1m\\r\\0\\x7f\": 1\n", 0600,
         "[vantrel] Unknown field \\u{1B}[1m\\u{D}\\u{0}\\u{7F} (allowed: apps, settings, "
         "snippets)\n"},
    };
    for (const Case& c : cases) {
        ProcessResult r = validate(c.text, "en", c.mode);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
        if (!c.err.empty()) {
            EXPECT_EQ(r.err, c.err) << c.name;
        }
    }
    // The loop left its last file behind. The program is started directly from here on, because
    // the fixture's validate() would write the file again.
    fs::remove(file);
    ProcessResult missing = runVantrel({"validate"}, userEnvironment(home), "/");
    EXPECT_EQ(missing.err, "[vantrel] Cannot read config file ~/.config/vantrel/config.yaml: "
                           "No such file or directory\n");
    EXPECT_FALSE(fs::exists(file)); // validate never creates the file
    ProcessResult missingZh = runVantrel({"validate"}, userEnvironment(home, "zh_TW"), "/");
    // Compares the start only; the reason after the colon is left open.
    EXPECT_EQ(missingZh.err.rfind("[vantrel] 讀不到設定檔 ~/.config/vantrel/config.yaml：", 0), 0u)
        << missingZh.err;
}

} // namespace
} // namespace VantrelTest
