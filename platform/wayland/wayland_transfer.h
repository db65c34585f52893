#pragma once

#include "platform/pasteboard.h"

#include <chrono>
#include <optional>

namespace Platform {

// Clipboard data through the pipe a data-control offer or source hands over.

// Reads until the writer closes; nothing when it gives up at the deadline.
std::optional<Bytes> readAll(int fd, std::chrono::steady_clock::time_point deadline);

// Writes all of `bytes`, or gives up at the deadline (a reader that stopped reading).
void writeAll(int fd, const Bytes& bytes, std::chrono::steady_clock::time_point deadline);

} // namespace Platform
