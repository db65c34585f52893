#pragma once

#include "platform/glib/glib_main_loop.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

typedef struct _XDisplay Display;

namespace X11Test {

using namespace std::chrono_literals;

// Runs the loop until `done` holds or `timeout` passes; the result is `done()`.
bool runUntil(Platform::GLibMainLoop& loop, const std::function<bool()>& done,
              std::chrono::milliseconds timeout = 5000ms);
// Runs the loop for `duration`.
void runFor(Platform::GLibMainLoop& loop, std::chrono::milliseconds duration);

// Output of a shell command; its exit status in `status` when given.
std::string shell(const std::string& command, int* status = nullptr);
bool fileExists(const std::string& path);
std::string readFile(const std::string& path);
std::string temporaryDirectory();
// The window that owns CLIPBOARD now (0 for none).
unsigned long clipboardOwner();

// A program started for a test and killed (by its pid) when the test ends.
class Child {
public:
    explicit Child(const std::vector<std::string>& argv);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    pid_t pid() const { return pid_; }
    bool running();

private:
    pid_t pid_ = -1;
};

// Somebody else at the keyboard: XTEST on a connection of its own.
class User {
public:
    User();
    ~User();
    User(const User&) = delete;
    User& operator=(const User&) = delete;
    void key(std::uint8_t keyCode, bool down);
    void tap(std::uint8_t keyCode);
    void click(unsigned button);
    Display* display() const { return display_; }

private:
    Display* display_;
};

// A Tk entry with focus; text() is what it shows.
class TkEntry {
public:
    explicit TkEntry(const std::string& title);
    bool ready() const { return ready_; }
    std::string text() const;
    // Asks the window manager to make it the active window, and waits until it has.
    void activate() const;
    unsigned long window() const { return window_; }
    pid_t pid() const { return child_.pid(); }

private:
    std::string file_;
    Child child_;
    bool ready_ = false;
    unsigned long window_ = 0;
};

} // namespace X11Test
