#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace Platform {

struct PasteboardItem;

// Bounds of one whole save of the pasteboard: all of it, not each request or chunk.
struct SnapshotLimits {
    std::chrono::milliseconds time;
    std::size_t bytes;
};

enum class SnapshotFailure {
    timedOut,   // the owner did not deliver everything in time (hung, frozen, trickling)
    tooLarge,   // more data than the byte cap (or a transfer that never ends)
    unreadable, // the owner's list of types is malformed
};

// The pasteboard's contents read whole, or why they could not be.
struct PasteboardSnapshot {
    std::vector<PasteboardItem> items;
    std::optional<SnapshotFailure> failure;
};

} // namespace Platform
