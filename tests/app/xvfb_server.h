#pragma once

#include <chrono>
#include <csignal>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace VantrelTest {

// A private X server for one test, with extra command-line arguments (such as
// "-extension XTEST" to go without XTEST). Not running when Xvfb is not installed.
class XvfbServer {
public:
    explicit XvfbServer(const std::vector<std::string>& extraArguments = {}) {
        if (::access("/usr/bin/Xvfb", X_OK) != 0) return;
        // The server takes a free display itself and names it once it listens: tests that
        // start servers at the same time never pick the same one.
        int ready[2];
        if (::pipe(ready) != 0) return;
        // -noreset: each probe is the last client when it closes, and a server reset
        // in between would refuse the next one.
        std::vector<std::string> arguments = {"Xvfb",      "-displayfd", std::to_string(ready[1]),
                                              "-nolisten", "tcp",        "-noreset"};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::execv("/usr/bin/Xvfb", argv.data());
            ::_exit(127);
        }
        ::close(ready[1]);
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && ::poll(&wait, 1, 10000) == 1 && ::read(ready[0], &c, 1) == 1 &&
               c != '\n')
            number += c;
        ::close(ready[0]);
        if (number.empty()) {
            stop();
            return;
        }
        display_ = ":" + number;
    }
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& display() const { return display_; }

private:
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = 0;
    }

    pid_t pid_ = 0;
    std::string display_;
};

// Why a test of the X11 backend on `server` cannot run here; absent when it can.
inline std::optional<std::string> whyNoX11(const XvfbServer& server) {
#ifndef VANTREL_WITH_X11
    return "built without the X11 backend";
#endif
    if (!server.running()) return "Xvfb is not installed";
    return std::nullopt;
}

} // namespace VantrelTest
