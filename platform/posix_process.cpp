/*
 * Starts a detached program through a short-lived middle process that reports back over a pipe, or
 * replaces this process's own image with a fresh run of the same executable.
 */
#include "platform/posix_process.h"

#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Platform {

std::int32_t PosixProcess::processID() {
    return static_cast<std::int32_t>(::getpid());
}

bool PosixProcess::spawnDetached(const std::string& executable,
                                 const std::vector<std::string>& arguments) {
    std::vector<std::string> store{executable};
    store.insert(store.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : store)
        argv.push_back(a.data());
    // Both spawn and exec need a null-terminated array; its pointers lead into `store`, which must
    // stay unchanged until the call.
    argv.push_back(nullptr);

    int ready[2];
    if (::pipe(ready) != 0) return false;
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return false;
    }
    if (middle == 0) {
        ::close(ready[0]);
        ::setsid();
        pid_t child = 0;
        const int rc =
            ::posix_spawn(&child, executable.c_str(), nullptr, nullptr, argv.data(), environ);
        const char ok = rc == 0 ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    char ok = 0;
    // With our own write end closed, the read yields 0 if the middle process ends before
    // reporting, and that counts as failure.
    const bool reported = ::read(ready[0], &ok, 1) == 1;
    ::close(ready[0]);
    ::waitpid(middle, nullptr, 0);
    return reported && ok == 1;
}

bool PosixProcess::restartInPlace() {
    // The arguments exactly as this process received them, NUL-separated.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string cmdline((std::istreambuf_iterator<char>(file)), {});
    if (cmdline.empty()) return false;
    std::vector<char*> argv;
    // For "a\0b\0" the starts are 0 and 2; the next is 4, the size, which ends the loop.
    for (std::size_t at = 0; at < cmdline.size(); at = cmdline.find('\0', at) + 1)
        argv.push_back(const_cast<char*>(cmdline.data() + at));
    argv.push_back(nullptr);
    ::execv("/proc/self/exe", argv.data());
    // Reached only if execv failed.
    return false;
}

} // namespace Platform
