#pragma once
// Runs the real executable the way a user's shell would, and collects what it left.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace VantrelTest {

// A fresh directory, removed at the end of the test.
class TempHome {
public:
    TempHome();
    ~TempHome();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct ProcessResult {
    std::string out;
    std::string err;
    int status = -1;
};

// `environment` replaces the whole environment; `cwd` is the working directory.
ProcessResult runVantrel(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         const std::filesystem::path& cwd);

// A run that goes on in the background, its output collected in files.
class RunningVantrel {
public:
    RunningVantrel(const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment);
    ~RunningVantrel(); // kills it if still running
    std::string err() const;
    // Sends `signal` and waits; the exit status (128 + n for a signal's death).
    int stop(int signal);
    // Sends `signal` and returns at once.
    void send(int signal);
    // Waits until the log contains `text`; false when `timeout` passes first.
    bool waitForLog(const std::string& text, std::chrono::milliseconds timeout);
    // Waits until it ends or `timeout` passes; absent when still running.
    std::optional<int> waitFor(std::chrono::milliseconds timeout);

private:
    TempHome scratch_;
    int pid_ = -1;
    std::optional<int> status_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& text, unsigned mode = 0600);
unsigned modeOf(const std::filesystem::path& path);

} // namespace VantrelTest
