#pragma once

#include <chrono>
#include <csignal>
#include <optional>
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
        for (int n = 90 + ::getpid() % 50; n < 200 && pid_ == 0; ++n) {
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (::access(lock.c_str(), F_OK) == 0) continue;
            display_ = ":" + std::to_string(n);
            // -noreset: each probe is the last client when it closes, and a server reset
            // in between would refuse the next one.
            std::vector<std::string> arguments = {"Xvfb", display_, "-nolisten", "tcp", "-noreset"};
            arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            pid_ = ::fork();
            if (pid_ == 0) {
                ::execv("/usr/bin/Xvfb", argv.data());
                ::_exit(127);
            }
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            for (int i = 0; i < 100 && ::access(socket.c_str(), F_OK) != 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~XvfbServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& display() const { return display_; }

private:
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
