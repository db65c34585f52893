#include "platform/x11/x11_platform.h"

// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Platform::X11Platform;

// An Xvfb of its own without -noreset: it resets whenever its last client leaves, as a bare
// server started by hand does, and refuses connections while it does.
class ResettingServer {
public:
    ResettingServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen", "0",
                              "640x480x24", "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~ResettingServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::optional<std::string>& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::optional<std::string> display_;
};

class DisplayVariable {
public:
    explicit DisplayVariable(const std::string& display) {
        if (const char* old = std::getenv("DISPLAY")) old_ = old;
        setenv("DISPLAY", display.c_str(), 1);
    }
    ~DisplayVariable() {
        if (old_)
            setenv("DISPLAY", old_->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

private:
    std::optional<std::string> old_;
};

} // namespace

// Run mode asks whether the display is ready, then opens it: the question's own connection
// was the server's last client, and the services' connections came during the reset.
TEST(X11Platform, OpensRightAfterTheReadinessProbeOnAServerThatResets) {
    ResettingServer server;
    ASSERT_TRUE(server.display()) << "Xvfb did not start";
    DisplayVariable variable(*server.display());
    for (int round = 0; round < 8; ++round) {
        // Ready once the reset that the last round's ending caused is over.
        bool ready = false;
        for (int i = 0; i < 100 && !(ready = X11Platform::readiness().ready); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(ready) << "round " << round;
        EXPECT_NE(X11Platform::open(), nullptr) << "round " << round;
    }
}
