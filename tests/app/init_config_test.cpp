/*
 * Runs the init-config command as a separate process and checks what it leaves on disk along with
 * its messages and exit status. Each test builds its own TempHome, so no config carries over from
 * one to the next. Together they cover three outcomes: creating the file, leaving an occupied path
 * alone with status 0, and failing with status 1.
 */
#include "core/config/default_config.h"
#include "tests/app/app_test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace VantrelTest {
namespace {

namespace fs = std::filesystem;
using Core::Language;

TEST(InitConfig, CreatesPrivateDirectoryAndFileOnce) {
    struct Case {
        std::string language;
        Language template_;
        std::string created;
        std::string exists;
    };
    const Case cases[] = {
        {"en", Language::english, "Created ~/.config/vantrel/config.yaml\n",
         "~/.config/vantrel/config.yaml already exists; left unchanged\n"},
        {"zh_TW", Language::traditionalChinese, "已建立 ~/.config/vantrel/config.yaml\n",
         "~/.config/vantrel/config.yaml 已存在，未變更\n"},
    };
    for (const Case& c : cases) {
        // A new home for each language, or the second case would find the first one's file and
        // report it as existing.
        TempHome home;
        const fs::path file = home.path() / ".config" / "vantrel" / "config.yaml";
        ProcessResult first = runVantrel({"init-config"}, userEnvironment(home, c.language), "/");
        EXPECT_EQ(first.out, c.created);
        EXPECT_EQ(first.err, "");
        EXPECT_EQ(first.status, 0);
        EXPECT_EQ(readFile(file), Core::DefaultConfig::yaml(c.template_));
        EXPECT_EQ(modeOf(file), 0600u);
        EXPECT_EQ(modeOf(file.parent_path()), 0700u);
        EXPECT_EQ(modeOf(file.parent_path().parent_path()), 0700u);

        // Text and mode both differ from what the first run wrote (invalid YAML, 0644 against
        // 0600), so a rewrite or a chmod by the second run would show.
        writeFile(file, "not: [valid", 0644);
        ProcessResult second = runVantrel({"init-config"}, userEnvironment(home, c.language), "/");
        EXPECT_EQ(second.out, c.exists);
        EXPECT_EQ(second.status, 0);
        EXPECT_EQ(readFile(file), "not: [valid");
        EXPECT_EQ(modeOf(file), 0644u);

        // And the freshly written template validates right away.
        fs::remove(file);
        // Needs the removal above: with the broken text still there, this run would keep it and
        // validate would read that instead.
        runVantrel({"init-config"}, userEnvironment(home, c.language), "/");
        ProcessResult validate = runVantrel({"validate"}, userEnvironment(home, c.language), "/");
        EXPECT_EQ(validate.status, 0) << validate.err;
    }
}

TEST(InitConfig, LeavesWhateverIsAlreadyThereAlone) {
    TempHome home;
    const fs::path dir = home.path() / "conf";
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0755);

    // A directory at the path.
    fs::create_directory(dir / "as-dir");
    ProcessResult r = runVantrel({"init-config", "--config", (dir / "as-dir").string()},
                                 userEnvironment(home), "/");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(fs::is_directory(dir / "as-dir"));
    EXPECT_TRUE(fs::is_empty(dir / "as-dir"));

    // A dangling symbolic link is neither followed nor replaced.
    fs::create_symlink(dir / "target.yaml", dir / "link.yaml");
    r = runVantrel({"init-config", "--config", (dir / "link.yaml").string()}, userEnvironment(home),
                   "/");
    EXPECT_EQ(r.status, 0);
    // exists follows links, so it would turn true if the command had written through the link;
    // is_symlink looks at the link itself.
    EXPECT_FALSE(fs::exists(dir / "target.yaml"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.yaml"));
    EXPECT_EQ(modeOf(dir), 0755u); // an existing directory keeps its mode
}

TEST(InitConfig, ReportsWhatCannotBeCreated) {
    TempHome home;
    // A regular file where the directory should be.
    writeFile(home.path() / "blocker", "x");
    ProcessResult r =
        runVantrel({"init-config", "--config", (home.path() / "blocker" / "c.yaml").string()},
                   userEnvironment(home), "/");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // rfind with position 0 acts as a prefix test: it yields 0 when the text starts with the
    // prefix and npos otherwise.
    EXPECT_EQ(r.err.rfind("[vantrel] ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_EQ(readFile(home.path() / "blocker"), "x");
}

} // namespace
} // namespace VantrelTest
