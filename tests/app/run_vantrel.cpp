/*
 * Starts the executable as a child process, waits for it and hands back its exit status and
 * output. Both the one-shot runVantrel and the background RunningVantrel go through spawn, which
 * sends the child's output to files in a scratch TempHome, and both turn the raw wait result into
 * a number with statusOf. RunningVantrel keeps that number in status_, which also marks the child
 * as reaped, so later calls neither signal nor wait again.
 */
#include "tests/app/run_vantrel.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace VantrelTest {

namespace fs = std::filesystem;

// A file that can't be opened reads as empty text, which lets waitForLog poll before the child has
// created its log.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& path, const std::string& text, unsigned mode) {
    {
        // The inner block closes the stream, and so flushes the text, before the mode changes.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    ::chmod(path.c_str(), mode);
}

unsigned modeOf(const fs::path& path) {
    struct stat st {};
    // lstat reports on a link itself, not its target. A failure gives 0; the mask drops the file
    // type, so 0100600 becomes 0600.
    if (::lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

TempHome::TempHome() {
    std::string pattern = (fs::temp_directory_path() / "vantrel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    ::chmod(path_.c_str(), 0755);
}

TempHome::~TempHome() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

namespace {

std::vector<std::string> envStrings(const std::map<std::string, std::string>& environment) {
    std::vector<std::string> out;
    for (const auto& [k, v] : environment)
        out.push_back(k + "=" + v);
    return out;
}

// Forks and execs the executable with stdin from /dev/null and the outputs in files.
int spawn(const std::vector<std::string>& arguments,
          const std::map<std::string, std::string>& environment, const fs::path& cwd,
          const fs::path& outPath, const fs::path& errPath) {
    std::vector<std::string> argvStore{VANTREL_EXE};
    argvStore.insert(argvStore.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // Pointers are taken once argvStore is complete, since growing it could move the strings they
    // point into.
    for (std::string& a : argvStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = envStrings(environment);
    std::vector<char*> envp;
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid == 0) {
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit skips the exit handlers and stdio buffers the child inherited from the test
        // process; 127 marks a failed setup or exec.
        if (in < 0 || out < 0 || err < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

// A normal exit keeps its code; death by signal n gives 128 + n, so SIGKILL (9) reads as 137.
int statusOf(int raw) {
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

} // namespace

RunningVantrel::RunningVantrel(const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& environment) {
    pid_ = spawn(arguments, environment, "/", scratch_.path() / "out", scratch_.path() / "err");
}

RunningVantrel::~RunningVantrel() {
    // Runs before scratch_ is destroyed, so the child is gone before its directory is removed.
    if (!status_ && pid_ > 0) stop(SIGKILL);
}

std::string RunningVantrel::err() const {
    return readFile(scratch_.path() / "err");
}

int RunningVantrel::stop(int signal) {
    if (status_) return *status_;
    ::kill(pid_, signal);
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
    status_ = statusOf(raw);
    return *status_;
}

void RunningVantrel::send(int signal) {
    if (!status_) ::kill(pid_, signal);
}

bool RunningVantrel::waitForLog(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (err().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::optional<int> RunningVantrel::waitFor(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int raw = 0;
        // With WNOHANG, waitpid returns 0 while the child runs and its pid once it has ended,
        // which also reaps it.
        if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
            status_ = statusOf(raw);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) break;
        ::usleep(10000);
    }
    return status_;
}

ProcessResult runVantrel(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         const fs::path& cwd) {
    TempHome scratch;
    const fs::path outPath = scratch.path() / "out";
    const fs::path errPath = scratch.path() / "err";
    // Output goes to files, not pipes, so a child that writes a lot can't stall while this call
    // waits for its end.
    const int pid = spawn(arguments, environment, cwd, outPath, errPath);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    ProcessResult result;
    result.status = statusOf(raw);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

} // namespace VantrelTest
