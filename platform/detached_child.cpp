/*
 * Forks a child that gives up the parent's files, session and signal settings before serving,
 * while the parent waits on a pipe for its ready byte.
 */
#include "platform/detached_child.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Platform {

bool startDetachedChild(const std::function<void(int ready)>& serve,
                        std::chrono::milliseconds timeout) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    const pid_t child = fork();
    if (child < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return false;
    }
    if (child == 0) {
        setsid();
        // The pipe moves to 3 before 0 to 2 are overwritten, in case it was opened on one of them.
        if (pipeFds[1] != 3) dup2(pipeFds[1], 3);
        const int null = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd)
            dup2(null, fd);
        close_range(4, ~0U, 0);
        if (null > 3) close(null);
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
            std::signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        serve(3);
        _exit(1);
    }
    // With this copy open, a child that died early would never show as end of file: read returns 0
    // then, and the wait ends as not ready.
    close(pipeFds[1]);
    pollfd fd{pipeFds[0], POLLIN, 0};
    char byte = 0;
    const bool ready =
        poll(&fd, 1, static_cast<int>(timeout.count())) > 0 && read(pipeFds[0], &byte, 1) == 1;
    close(pipeFds[0]);
    if (!ready) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return ready;
}

} // namespace Platform
