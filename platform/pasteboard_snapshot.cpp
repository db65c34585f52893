/*
 * Reads the pasteboard into memory, item by item and type by type, until the bytes together pass
 * the cap.
 */
#include "platform/pasteboard.h"

namespace Platform {

PasteboardSnapshot Pasteboard::snapshot(const SnapshotLimits& limits) {
    PasteboardSnapshot out;
    std::size_t total = 0;
    const auto count = itemCount();
    for (std::size_t i = 0; i < count; ++i) {
        PasteboardItem item;
        for (const auto& type : types(i)) {
            auto bytes = data(i, type);
            if (!bytes) continue;
            total += bytes->size();
            // The total spans all items; a failed snapshot comes back without the items read so
            // far.
            if (total > limits.bytes) return {{}, SnapshotFailure::tooLarge};
            item.representations.emplace_back(type, std::move(*bytes));
        }
        out.items.push_back(std::move(item));
    }
    return out;
}

} // namespace Platform
