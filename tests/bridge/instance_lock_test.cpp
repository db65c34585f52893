#include "bridge/instance_lock.h"

#include "core/text/language.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Bridge;
namespace fs = std::filesystem;

namespace {

struct InstanceLockTest : ::testing::Test {
    fs::path directory;
    std::string path;

    void SetUp() override {
        Core::Language::setCurrent(Core::Language::english);
        std::string templ = (fs::temp_directory_path() / "vantrel-lock-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        directory = templ;
        path = (directory / "vantrel.lock").string();
    }
    void TearDown() override { fs::remove_all(directory); }
};

// Restores an environment variable when the test ends.
struct ScopedEnv {
    std::string name;
    std::optional<std::string> saved;
    ScopedEnv(std::string n, const char* value) : name(std::move(n)) {
        if (const char* old = std::getenv(name.c_str())) saved = old;
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }
    ~ScopedEnv() {
        if (saved)
            setenv(name.c_str(), saved->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

} // namespace

TEST(InstanceLockPath, PerUserTemporaryDirectory) {
    struct Case {
        const char* xdg;
        const char* tmpdir;
        std::string expected;
    };
    // Outside the private runtime directory the name carries the user id, so two users
    // sharing /tmp (or one TMPDIR) never take the same lock.
    const std::string own = "vantrel-" + std::to_string(::getuid()) + ".lock";
    const Case cases[] = {
        {"/run/user/1000", "/var/tmp", "/run/user/1000/vantrel.lock"},
        {nullptr, "/var/folders/x/T/", "/var/folders/x/T/" + own},
        {"", "/var/tmp", "/var/tmp/" + own},
        {"relative/dir", nullptr, "/tmp/" + own},
        {nullptr, nullptr, "/tmp/" + own},
    };
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_RUNTIME_DIR", c.xdg);
        ScopedEnv tmp("TMPDIR", c.tmpdir);
        EXPECT_EQ(InstanceLock::defaultPath(), c.expected);
    }
}

TEST_F(InstanceLockTest, CreatesAnEmptyPrivateFileAndHoldsIt) {
    auto lock = InstanceLock::acquire(path);
    ASSERT_NE(lock, nullptr);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0);
    EXPECT_TRUE(fcntl(lock->descriptor(), F_GETFD) & FD_CLOEXEC);
    // A second open of the file, even in this process, does not get the lock.
    EXPECT_EQ(InstanceLock::acquire(path), nullptr);
    lock.reset();
    EXPECT_NE(InstanceLock::acquire(path), nullptr);
    EXPECT_TRUE(fs::exists(path));
}

// What `check` asks: never creates the file, and is true only while someone holds the lock.
TEST_F(InstanceLockTest, HeldElsewhereOnlyWhileSomeoneHoldsIt) {
    EXPECT_FALSE(InstanceLock::heldElsewhere(path));
    EXPECT_FALSE(fs::exists(path));
    auto lock = InstanceLock::acquire(path);
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(InstanceLock::heldElsewhere(path));
    EXPECT_NE(lock->descriptor(), -1);
    lock.reset();
    EXPECT_FALSE(InstanceLock::heldElsewhere(path));
    // Asking did not keep an instance from starting.
    EXPECT_NE(InstanceLock::acquire(path), nullptr);
}

TEST_F(InstanceLockTest, TwoProcessesContend) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto lock = InstanceLock::acquire(path);
        char ok = lock ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        pause(); // hold the lock until killed
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, '1');
    EXPECT_EQ(InstanceLock::acquire(path), nullptr);

    // The holder dies without cleaning up: its lock goes with it, the file stays.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_NE(InstanceLock::acquire(path), nullptr);
}

TEST_F(InstanceLockTest, MissingDirectoryIsAnError) {
    const auto missing = (directory / "nope" / "vantrel.lock").string();
    try {
        InstanceLock::acquire(missing);
        FAIL() << "expected InstanceLockError";
    } catch (const InstanceLockError& error) {
        EXPECT_EQ(error.message(),
                  "Cannot open lock file " + missing + ": No such file or directory");
        EXPECT_STREQ(error.what(), error.message().c_str());
    }
}

TEST_F(InstanceLockTest, SymbolicLinkAtTheLockNameIsRefused) {
    const auto target = directory / "victim";
    { std::ofstream(target) << "precious"; }
    fs::create_symlink(target, path);
    EXPECT_THROW(InstanceLock::acquire(path), InstanceLockError);
    EXPECT_EQ(fs::file_size(target), 8u);
}
