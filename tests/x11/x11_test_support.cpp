/*
 * Runs client programs and X connections around a loop that the test itself has to turn. runUntil
 * alternates a check with one pass of the loop, so the code under test can answer a child that
 * waits for it. shell and the TkEntry constructor block without turning the loop, so they can't
 * depend on an answer from it. Child reaps its program either in running() or in its destructor.
 * User and clipboardOwner open connections of their own, apart from those under test.
 */
#include "tests/x11/x11_test_support.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace X11Test {

bool runUntil(Platform::GLibMainLoop& loop, const std::function<bool()>& done,
              std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The check comes before the clock, so a condition that already holds succeeds without a pass
    // of the loop.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        loop.iterateOnce();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void runFor(Platform::GLibMainLoop& loop, std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    // The limit is a second longer than the duration, so the condition ends the wait and not the
    // timeout.
    runUntil(
        loop, [&] { return std::chrono::steady_clock::now() > end; }, duration + 1s);
}

std::string shell(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int rc = pclose(pipe);
    // An exit code of 3 gives 3, an end by signal gives -1. If popen failed, the status was left
    // untouched.
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string temporaryDirectory() {
    std::string pattern = "/tmp/vantrel-x11-XXXXXX";
    if (!mkdtemp(pattern.data())) return "/tmp";
    return pattern;
}

Child::Child(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) pid_ = -1;
}

Child::~Child() {
    // Besides marking that nothing is left to end, this keeps -1 away from kill, which would
    // signal every process it may reach.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // 200 tries of 10 ms give the program two seconds to end by itself before SIGKILL.
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
}

bool Child::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // The pid is free for reuse once reaped, so it is forgotten and the destructor can't
        // signal a stranger.
        pid_ = -1;
        return false;
    }
    return true;
}

User::User() : display_(XOpenDisplay(nullptr)) {}

User::~User() {
    if (display_) XCloseDisplay(display_);
}

void User::key(std::uint8_t keyCode, bool down) {
    XTestFakeKeyEvent(display_, keyCode, down ? True : False, CurrentTime);
    // The round trip makes sure the server has handled the event before the caller goes on.
    XSync(display_, False);
}

void User::tap(std::uint8_t keyCode) {
    key(keyCode, true);
    key(keyCode, false);
}

void User::click(unsigned button) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XSync(display_, False);
}

TkEntry::TkEntry(const std::string& title)
    : file_(temporaryDirectory() + "/entry"),
      child_({"/usr/bin/python3", VANTREL_X11_TEST_DIR "/tk_entry.py", file_, title}) {
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < end && !fileExists(file_ + ".ready"))
        std::this_thread::sleep_for(20ms);
    // The window the window manager manages carries the title.
    window_ = std::strtoul(shell("xdotool search --name '^" + title + "$' | head -1").c_str(),
                           nullptr, 10);
    // Empty output from the search parses as 0, which leaves ready() false.
    if (window_ == 0) return;
    activate();
    ready_ = true;
}

void TkEntry::activate() const {
    shell("xdotool windowactivate --sync " + std::to_string(window_) + " >/dev/null 2>&1");
}

std::string TkEntry::text() const {
    return readFile(file_);
}

unsigned long clipboardOwner() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    const auto owner = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
    XCloseDisplay(display);
    return owner;
}

} // namespace X11Test
