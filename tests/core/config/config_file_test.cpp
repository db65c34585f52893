/*
 * Checks which configuration files ConfigFile::read accepts, using real files in a temporary home.
 * HOME points there, so messages show paths starting with "~". A file that breaks a rule raises
 * ConfigError, while system failures and invalid text raise FileReadError. Much of the testing is
 * about order, since a file with several faults must report a particular one: size comes before
 * owner, owner before permissions, the file before its directory, and all of these before the
 * content.
 */
#include "core/config/config_error.h"
#include "core/config/config_file.h"
#include "core/config/file_read_error.h"
#include "tests/core/config/yaml_builders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace Core {
namespace {

namespace fs = std::filesystem;
using TestYAML::LanguageScope;

// Stands for a user other than the one running the tests. Passing it to read makes the file look
// foreign without changing its owner.
constexpr std::uint32_t otherUser = 4242;

// A private home with ~/.config/vantrel/config.yaml, HOME pointing at it.
class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/vantrel-config-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        home_ = root_ / "home";
        dir_ = home_ / ".config" / "vantrel";
        file_ = dir_ / "config.yaml";
        fs::create_directories(dir_);
        // Modes of newly created directories depend on the umask. Setting them explicitly gives
        // each test the same starting point.
        chmod(home_, 0755);
        chmod(home_ / ".config", 0755);
        chmod(dir_, 0700);
        write(file_, "settings:\n  enabled: true\n", 0600);
        // Kept as an optional so that TearDown can tell an unset HOME, which it must unset again,
        // from one with a value.
        if (const char* h = std::getenv("HOME")) savedHome_ = h;
        ::setenv("HOME", home_.c_str(), 1);
        uid_ = static_cast<std::uint32_t>(::getuid());
    }
    void TearDown() override {
        if (savedHome_)
            ::setenv("HOME", savedHome_->c_str(), 1);
        else
            ::unsetenv("HOME");
        // The overload taking an error code does not throw on a file system error, so a failed
        // cleanup does not fail the test.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // A failed ASSERT returns only from this helper; the calling test is marked as failed but
    // carries on.
    static void chmod(const fs::path& p, mode_t mode) { ASSERT_EQ(::chmod(p.c_str(), mode), 0); }
    static void write(const fs::path& p, const std::string& content, mode_t mode) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the mode is changed.
        std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
        chmod(p, mode);
    }

    // The ConfigError message, or a description of what happened instead.
    std::string errorOf(const fs::path& p, std::uint32_t user) {
        // The results in parentheses cannot be confused with a ConfigError message, so comparing
        // with a plain message also proves which exception was thrown.
        try {
            ConfigFile::read(p, user);
            return "(read)";
        } catch (const ConfigError& e) {
            return e.message();
        } catch (const FileReadError& e) {
            return std::string("(FileReadError) ") + e.what();
        }
    }
    std::string errorOf(const fs::path& p) { return errorOf(p, uid_); }

    fs::path root_, home_, dir_, file_;
    std::optional<std::string> savedHome_;
    std::uint32_t uid_ = 0;
};

TEST_F(ConfigFileTest, ReadsASafeFile) {
    // Read and execute bits for others are accepted; what matters is that neither group nor others
    // may write. A file or directory its owner cannot write to is fine too.
    const mode_t fileModes[] = {0644, 0600, 0400, 0700};
    const mode_t dirModes[] = {0755, 0700, 0500};
    for (mode_t d : dirModes)
        for (mode_t f : fileModes) {
            chmod(file_, f);
            chmod(dir_, d);
            EXPECT_EQ(ConfigFile::read(file_, uid_), "settings:\n  enabled: true\n")
                << std::oct << d << " " << f;
        }
    // The last round leaves the directory at 0500, in which an ordinary user cannot delete files,
    // and TearDown has to remove it.
    chmod(dir_, 0700);
}

TEST_F(ConfigFileTest, RefusesWhatOthersCanModify) {
    struct Case {
        mode_t dirMode, fileMode;
        std::string english, chinese;
    };
    const std::string file = "~/.config/vantrel/config.yaml";
    const std::string dir = "~/.config/vantrel";
    // Group and other write bits are tried separately, 0664 and 0646 on the file, 0775 and 0757 on
    // the directory. In the last case both are writable and the file is the one named.
    const Case cases[] = {
        {0755, 0664, file + " can be modified by other users; fix it with: chmod go-w " + file,
         file + " 其他使用者也能修改；請執行：chmod go-w " + file},
        {0755, 0646, file + " can be modified by other users; fix it with: chmod go-w " + file,
         file + " 其他使用者也能修改；請執行：chmod go-w " + file},
        {0775, 0644, dir + " can be modified by other users; fix it with: chmod go-w " + dir,
         dir + " 其他使用者也能修改；請執行：chmod go-w " + dir},
        {0757, 0600, dir + " can be modified by other users; fix it with: chmod go-w " + dir,
         dir + " 其他使用者也能修改；請執行：chmod go-w " + dir},
        {0777, 0666, file + " can be modified by other users; fix it with: chmod go-w " + file,
         file + " 其他使用者也能修改；請執行：chmod go-w " + file},
    };
    for (Language language : {Language::english, Language::traditionalChinese}) {
        LanguageScope scope(language);
        for (const Case& c : cases) {
            chmod(dir_, c.dirMode);
            chmod(file_, c.fileMode);
            EXPECT_EQ(errorOf(file_), language == Language::english ? c.english : c.chinese)
                << std::oct << c.dirMode << " " << c.fileMode;
        }
    }
}

TEST_F(ConfigFileTest, SizeLimitIsInclusive) {
    // Exactly maxBytes is still accepted; one byte more is refused.
    write(file_, std::string(ConfigFile::maxBytes, '#'), 0600);
    EXPECT_EQ(ConfigFile::read(file_, uid_).size(), static_cast<std::size_t>(ConfigFile::maxBytes));

    write(file_, std::string(ConfigFile::maxBytes + 1, '#'), 0600);
    EXPECT_EQ(errorOf(file_), "~/.config/vantrel/config.yaml is larger than 1 MB");
    // Size comes before ownership and permissions.
    chmod(file_, 0666);
    EXPECT_EQ(errorOf(file_, otherUser), "~/.config/vantrel/config.yaml is larger than 1 MB");
    LanguageScope scope(Language::traditionalChinese);
    EXPECT_EQ(errorOf(file_), "~/.config/vantrel/config.yaml 超過 1 MB");
}

TEST_F(ConfigFileTest, OwnerMustBeTheGivenUser) {
    EXPECT_EQ(errorOf(file_, otherUser), "~/.config/vantrel/config.yaml is not owned by you");
    // Ownership is reported before permissions.
    chmod(file_, 0664);
    EXPECT_EQ(errorOf(file_, otherUser), "~/.config/vantrel/config.yaml is not owned by you");
    LanguageScope scope(Language::traditionalChinese);
    EXPECT_EQ(errorOf(file_, otherUser), "~/.config/vantrel/config.yaml 的擁有者不是你");
}

TEST_F(ConfigFileTest, DirectoryOwnerMustBeTheGivenUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "changing a file's owner needs root";
    // A group of -1 leaves the group as it is, so only the owner changes.
    ASSERT_EQ(::chown(file_.c_str(), otherUser, static_cast<gid_t>(-1)), 0);
    // The file now belongs to the given user, so its own check passes and the directory is the
    // next thing to object to. With uid_ the file already fails, and it is reported first.
    EXPECT_EQ(errorOf(file_, otherUser), "~/.config/vantrel is not owned by you");
    EXPECT_EQ(errorOf(file_, uid_), "~/.config/vantrel/config.yaml is not owned by you");
    ASSERT_EQ(::chown(dir_.c_str(), otherUser, static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(ConfigFile::read(file_, otherUser), "settings:\n  enabled: true\n");
}

TEST_F(ConfigFileTest, OnlyRegularFiles) {
    fs::remove(file_);
    fs::create_directory(file_);
    chmod(file_, 0700);
    EXPECT_EQ(errorOf(file_), "~/.config/vantrel/config.yaml is not a regular file");
    {
        LanguageScope scope(Language::traditionalChinese);
        EXPECT_EQ(errorOf(file_), "~/.config/vantrel/config.yaml 不是一般檔案");
    }
    fs::remove(file_);
    // A named pipe must be refused without blocking on it.
    ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
    EXPECT_EQ(errorOf(file_), "~/.config/vantrel/config.yaml is not a regular file");
}

TEST_F(ConfigFileTest, SymbolicLinksAreExaminedAtTheirTarget) {
    fs::path dotfiles = home_ / "dotfiles";
    fs::create_directory(dotfiles);
    chmod(dotfiles, 0755);
    write(dotfiles / "vantrel.yaml", "snippets:\n", 0644);
    fs::remove(file_);
    // From here on, file_ is only a link. Rules and messages apply to the file it leads to and to
    // the directory holding that file.
    fs::create_symlink(dotfiles / "vantrel.yaml", file_);
    EXPECT_EQ(ConfigFile::read(file_, uid_), "snippets:\n");

    chmod(dotfiles, 0775); // the link's own directory stays safe
    EXPECT_EQ(errorOf(file_),
              "~/dotfiles can be modified by other users; fix it with: chmod go-w ~/dotfiles");
    chmod(dotfiles, 0755);
    chmod(dotfiles / "vantrel.yaml", 0666);
    EXPECT_EQ(errorOf(file_), "~/dotfiles/vantrel.yaml can be modified by other users; fix it "
                              "with: chmod go-w ~/dotfiles/vantrel.yaml");

    // A directory link in the middle of the path resolves too.
    fs::path linkedDir = home_ / "linked";
    fs::create_directory_symlink(dotfiles, linkedDir);
    // The target still has mode 0666 from above. The message names the real path under dotfiles,
    // not the linked one that was passed in.
    EXPECT_EQ(errorOf(linkedDir / "vantrel.yaml"),
              "~/dotfiles/vantrel.yaml can be modified by other users; fix it with: chmod go-w "
              "~/dotfiles/vantrel.yaml");

    // A link to a directory names the directory.
    fs::remove(file_);
    fs::create_directory_symlink(dotfiles, file_);
    EXPECT_EQ(errorOf(file_), "~/dotfiles is not a regular file");
}

TEST_F(ConfigFileTest, SystemFailuresAreNotConfigErrors) {
    fs::path missing = dir_ / "missing.yaml";
    try {
        ConfigFile::read(missing, uid_);
        // Reached only if read returns normally, which would otherwise let the test pass without
        // checking anything.
        FAIL() << "read a missing file";
    } catch (const FileReadError& e) {
        EXPECT_EQ(e.errorNumber(), ENOENT);
        EXPECT_STREQ(e.what(), std::strerror(ENOENT));
    }
    // A dangling link is a missing file too.
    fs::create_symlink(dir_ / "nowhere.yaml", dir_ / "dangling.yaml");
    EXPECT_EQ(errorOf(dir_ / "dangling.yaml"),
              std::string("(FileReadError) ") + std::strerror(ENOENT));
}

TEST_F(ConfigFileTest, InvalidUtf8IsReportedAfterTheSafetyChecks) {
    // The byte 0xFF cannot occur in UTF-8.
    write(file_, "snippets:\n  - trigger: \xff\xfe\n", 0600);
    for (Language language : {Language::english, Language::traditionalChinese}) {
        LanguageScope scope(language);
        try {
            ConfigFile::read(file_, uid_);
            FAIL() << "read invalid UTF-8";
        } catch (const FileReadError& e) {
            // No system call failed, so the error number is 0 and the text is a translated
            // message, not one from strerror.
            EXPECT_EQ(e.errorNumber(), 0);
            EXPECT_STREQ(e.what(), language == Language::english
                                       ? "The file is not valid UTF-8 text"
                                       : "檔案不是有效的 UTF-8 文字");
        }
    }
    // Group write permission is now a second fault in a file whose text is still invalid, and the
    // permission message wins.
    chmod(file_, 0620);
    EXPECT_EQ(errorOf(file_), "~/.config/vantrel/config.yaml can be modified by other users; fix "
                              "it with: chmod go-w ~/.config/vantrel/config.yaml");
}

TEST_F(ConfigFileTest, UnreadableFileFailsOnlyAfterTheChecks) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    // Mode 0200 takes away the owner's read access but gives nobody else write access, so the
    // permission check passes and only the reading fails.
    chmod(file_, 0200);
    // The owner can be judged although the content cannot be read, so this error comes before
    // EACCES.
    EXPECT_EQ(errorOf(file_, otherUser), "~/.config/vantrel/config.yaml is not owned by you");
    EXPECT_EQ(errorOf(file_), std::string("(FileReadError) ") + std::strerror(EACCES));
}

TEST_F(ConfigFileTest, DisplayPathAbbreviatesTheHome) {
    struct Case {
        fs::path path;
        std::string shown;
    };
    const std::string h = home_.native();
    // The third path begins with the same letters as the home but is a sibling of it. The
    // abbreviation applies only at the end of a whole path component.
    const Case cases[] = {
        {home_ / "a" / "b", "~/a/b"},
        {home_, "~"},
        {h + "x/config.yaml", h + "x/config.yaml"},
        {"/etc/vantrel.yaml", "/etc/vantrel.yaml"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConfigFile::displayPath(c.path), c.shown);

    ::setenv("HOME", (h + "/").c_str(), 1);
    // A trailing slash in HOME must not spoil the match or leave a doubled slash behind "~".
    EXPECT_EQ(ConfigFile::displayPath(home_ / "a"), "~/a");

    // Paths are shown resolved, so a home reached through a link still abbreviates.
    fs::path link = root_ / "home-link";
    fs::create_directory_symlink(home_, link);
    ::setenv("HOME", link.c_str(), 1);
    // HOME names the link and the path names the real directory; they match only once both are
    // resolved.
    EXPECT_EQ(ConfigFile::displayPath(home_ / "a"), "~/a");
    EXPECT_EQ(errorOf(file_, otherUser), "~/.config/vantrel/config.yaml is not owned by you");
}

} // namespace
} // namespace Core
