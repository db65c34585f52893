/*
 * Simulates a clipboard as a list of items, each with typed representations, plus a change count
 * that tells readers when the contents were replaced. Programs under test go through the
 * Pasteboard methods, which also record calls made off the main thread; copy, contents and
 * plainText act from outside and leave that record alone. Failures can be arranged beforehand for
 * writes, snapshots and single types.
 */
#include "platform/sim/sim_pasteboard.h"

namespace Platform {

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

void SimPasteboard::noteAccess() {
    // The call is only counted, not refused, so the caller still gets its normal result.
    if (!loop_.isMainThread()) ++offMainThreadAccesses_;
}

std::int64_t SimPasteboard::changeCount() {
    std::lock_guard lock(mutex_);
    noteAccess();
    return changeCount_;
}

std::size_t SimPasteboard::itemCount() {
    std::lock_guard lock(mutex_);
    noteAccess();
    return items_.size();
}

std::vector<std::string> SimPasteboard::types(std::size_t item) {
    std::lock_guard lock(mutex_);
    noteAccess();
    std::vector<std::string> out;
    if (item >= items_.size()) return out;
    for (const auto& [type, data] : items_[item].representations)
        out.push_back(type);
    return out;
}

std::optional<Bytes> SimPasteboard::data(std::size_t item, std::string_view type) {
    std::lock_guard lock(mutex_);
    noteAccess();
    // An undeliverable type is still listed by types(); only its data is withheld, so a caller can
    // see a type and get nothing for it.
    if (item >= items_.size() || undeliverable_.count(type) > 0) return std::nullopt;
    for (const auto& [t, data] : items_[item].representations)
        if (t == type) return data;
    return std::nullopt;
}

std::int64_t SimPasteboard::clearContents() {
    std::lock_guard lock(mutex_);
    noteAccess();
    items_.clear();
    // The count rises even if the pasteboard was already empty.
    return ++changeCount_;
}

// Appends to what is there and leaves the change count alone, so clearing and then writing counts
// as one change. A failed write adds nothing, and what clearContents() removed stays gone.
bool SimPasteboard::writeItems(const std::vector<PasteboardItem>& items) {
    std::lock_guard lock(mutex_);
    noteAccess();
    if (failingWrites_ > 0) {
        --failingWrites_;
        return false;
    }
    items_.insert(items_.end(), items.begin(), items.end());
    return true;
}

// Replaces everything and raises the count once, in a single locked step, so no reader sees the
// new items with the old count.
void SimPasteboard::copy(std::vector<PasteboardItem> items) {
    std::lock_guard lock(mutex_);
    items_ = std::move(items);
    ++changeCount_;
}

void SimPasteboard::copyText(std::string_view text) {
    copy({PasteboardItem{{{std::string(plainTextType), bytesOf(text)}}}});
}

std::vector<PasteboardItem> SimPasteboard::contents() const {
    std::lock_guard lock(mutex_);
    return items_;
}

std::int64_t SimPasteboard::currentChangeCount() const {
    std::lock_guard lock(mutex_);
    return changeCount_;
}

// Returns the first plain text found in item order. Empty text is still a value, distinct from
// having no plain text at all.
std::optional<std::string> SimPasteboard::plainText() const {
    std::lock_guard lock(mutex_);
    for (const auto& item : items_)
        for (const auto& [type, data] : item.representations)
            if (type == plainTextType) return std::string(data.begin(), data.end());
    return std::nullopt;
}

std::optional<std::string> SimPasteboard::fetchPlainText() {
    {
        std::lock_guard lock(mutex_);
        // Counted before looking, so a fetch that finds no plain text is a request too.
        ++dataRequests_;
    }
    return plainText();
}

void SimPasteboard::countDataRequests(bool on) {
    std::lock_guard lock(mutex_);
    countingRequests_ = on;
}

std::optional<std::uint64_t> SimPasteboard::dataRequestCount() {
    noteAccess();
    std::lock_guard lock(mutex_);
    // The switch governs only the answer: fetches made while it is off are still counted and show
    // up once it is on.
    if (!countingRequests_) return std::nullopt;
    return dataRequests_;
}

void SimPasteboard::setUndeliverableType(std::string type) {
    std::lock_guard lock(mutex_);
    undeliverable_.insert(std::move(type));
}

void SimPasteboard::failNextWrites(std::size_t count) {
    std::lock_guard lock(mutex_);
    // Replaces any failures left over instead of adding to them. After failNextWrites(2), two
    // writes return false and the third succeeds.
    failingWrites_ = count;
}

void SimPasteboard::failSnapshots(std::optional<SnapshotFailure> why) {
    std::lock_guard lock(mutex_);
    failingSnapshots_ = why;
}

PasteboardSnapshot SimPasteboard::snapshot(const SnapshotLimits& limits) {
    {
        std::lock_guard lock(mutex_);
        // Stays in force for every snapshot until failSnapshots() is given an empty value. The
        // lock is released before the base version runs, because the accessors of this class take
        // it themselves.
        if (failingSnapshots_) {
            noteAccess();
            return {{}, failingSnapshots_};
        }
    }
    return Pasteboard::snapshot(limits);
}

std::size_t SimPasteboard::offMainThreadAccesses() const {
    std::lock_guard lock(mutex_);
    return offMainThreadAccesses_;
}

} // namespace Platform
