/*
 * Runs the GTK entry script as a child process and follows it through files in a temporary
 * directory. The child receives the path of its text file in OUT, and a neighbouring file ending
 * in ".focused" signals that it has the focus. The constructor returns right after the fork, so
 * callers wait with focused before typing, then read the text with the polling methods. The
 * destructor stops the child and removes the directory.
 */
#include "tests/wayland/entry_window.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Platform {

namespace {

std::filesystem::path script() {
    return std::filesystem::path(VANTREL_WAYLAND_TEST_DIR) / "gtk_entry.py";
}

} // namespace

EntryWindow::EntryWindow(Options options) {
    char pattern[] = "/tmp/vantrel-entry-XXXXXX";
    // mkdtemp replaces the X characters in place, which is why the pattern is a writable array.
    directory_ = ::mkdtemp(pattern);
    out_ = directory_ / "text";
    pid_ = ::fork();
    // Only the child enters this branch, so the environment changes do not touch the test process.
    // If exec fails, _exit ends the child without running the exit handlers it inherited from the
    // test.
    if (pid_ == 0) {
        ::setenv("OUT", out_.c_str(), 1);
        ::setenv("APP_ID", options.appId.c_str(), 1);
        ::setenv("PASSWORD", options.password ? "1" : "0", 1);
        ::setenv("GDK_BACKEND", "wayland", 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        ::unsetenv("GTK_IM_MODULE");
        // Debian's own interpreter: its GTK bindings are packages, not a virtual environment's.
        ::execl("/usr/bin/python3", "python3", script().c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
}

EntryWindow::~EntryWindow() {
    // The check matters because kill with a pid of -1 would signal every process the user may
    // signal. Waiting afterwards reaps the child and makes sure it has stopped writing before its
    // directory is deleted.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

bool EntryWindow::focused(std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(out_.string() + ".focused")) return true;
        if (pid_ <= 0) return false;
        // With WNOHANG the result is 0 while the child still runs. Anything else means there is no
        // child left to wait for, so the pid is forgotten and the destructor cannot signal an
        // unrelated process that reuses it.
        if (::waitpid(pid_, nullptr, WNOHANG) != 0) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string EntryWindow::text() const {
    // A file that does not exist yet reads as an empty string, the same as an empty entry.
    std::ifstream in(out_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool EntryWindow::waitForText(const std::string& expected, std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (text() == expected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A last look catches text that arrived during the final sleep, and gives a limit of zero one
    // check.
    return text() == expected;
}

// Restarts the quiet period whenever a poll sees different text. With 300 ms, a change seen at 100
// ms means returning at about 400 ms at the earliest. After ten seconds it gives up and returns
// the latest text, even if that is still changing.
std::string EntryWindow::settledText(std::chrono::milliseconds quiet) const {
    std::string last = text();
    auto since = std::chrono::steady_clock::now();
    const auto deadline = since + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::string now = text();
        if (now != last) {
            last = std::move(now);
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since >= quiet) {
            break;
        }
    }
    return last;
}

} // namespace Platform
