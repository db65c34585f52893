#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace Platform {

struct PasteboardItem;

// Bounds of one whole save of the pasteboard: all of it, not each request or chunk. A
// responsive owner answers every request at once, however much it has (large contents come
// as a stream of chunks), so an owner that leaves a request unanswered for `silence` while it
// still answers others (or does not even list its types in that time) is hung; one that
// answers, however slowly, or is busy answering, is bounded by `time` alone.
struct SnapshotLimits {
    std::chrono::milliseconds time;
    std::size_t bytes;
    std::chrono::milliseconds silence = std::chrono::milliseconds(1000);
};

enum class SnapshotFailure {
    timedOut,   // the owner did not deliver everything in time (hung, frozen, trickling)
    ownerGone,  // the owner went away or gave the pasteboard up in the middle of the save
    tooLarge,   // more data than the byte cap (or a transfer that never ends)
    unreadable, // the owner's list of types is malformed
};

// The pasteboard's contents read whole, or why they could not be.
struct PasteboardSnapshot {
    std::vector<PasteboardItem> items;
    std::optional<SnapshotFailure> failure;
};

} // namespace Platform
