/*
 * Moves clipboard bytes through a pipe, with poll bounding each wait by one fixed deadline.
 * Neither function closes the descriptor, which stays with the caller.
 */
#include "platform/wayland/wayland_transfer.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace Platform {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as no limit; 0 makes it look once and
// return.
int msLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

std::optional<Bytes> readAll(int fd, Clock::time_point deadline) {
    Bytes bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, msLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        // On timeout or error the part already read is dropped, so a caller never gets half a
        // transfer.
        if (ready <= 0) return std::nullopt;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0) return std::nullopt;
        // A writer that closes without sending gives empty bytes, which differs from nothing.
        if (got == 0) return bytes;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

// The descriptor is made non-blocking, as a write larger than the pipe's free space would
// otherwise block past the deadline.
void writeAll(int fd, const Bytes& bytes, Clock::time_point deadline) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno != EAGAIN) return;
        pollfd writable{fd, POLLOUT, 0};
        if (::poll(&writable, 1, msLeft(deadline)) <= 0) return;
    }
}

} // namespace Platform
