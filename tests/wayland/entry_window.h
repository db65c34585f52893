#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace Platform {

// A native GTK3 Wayland window with one entry (gtk_entry.py), its text read back from the
// file it writes on every change. Stopped when destroyed.
class EntryWindow {
public:
    struct Options {
        std::string appId = "vantrel-test-entry";
        bool password = false;
    };
    explicit EntryWindow(Options options);
    EntryWindow() : EntryWindow(Options{}) {}
    ~EntryWindow();
    EntryWindow(const EntryWindow&) = delete;
    EntryWindow& operator=(const EntryWindow&) = delete;

    // Waits until the window has the keyboard focus.
    bool focused(std::chrono::milliseconds limit = std::chrono::seconds(15)) const;
    std::string text() const;
    // Waits until the text is `expected` (true) or stays something else past `limit`.
    bool waitForText(const std::string& expected,
                     std::chrono::milliseconds limit = std::chrono::seconds(15)) const;
    // Waits until the text has not changed for `quiet`; then returns it.
    std::string settledText(std::chrono::milliseconds quiet = std::chrono::milliseconds(300)) const;

private:
    std::filesystem::path directory_;
    std::filesystem::path out_;
    mutable pid_t pid_ = -1; // -1 once reaped
};

} // namespace Platform
