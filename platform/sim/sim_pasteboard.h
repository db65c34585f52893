#pragma once

#include "platform/main_loop.h"
#include "platform/pasteboard.h"

#include <atomic>
#include <mutex>
#include <set>

namespace Platform {

// The simulated general pasteboard. The Pasteboard operations count every use off the main
// thread, so tests can prove that nobody touches it from elsewhere; the operations below
// them are the applications' side and the test's view, usable from any thread.
class SimPasteboard final : public Pasteboard {
public:
    explicit SimPasteboard(const MainLoop& loop) : loop_(loop) {}

    std::int64_t changeCount() override;
    std::size_t itemCount() override;
    std::vector<std::string> types(std::size_t item) override;
    std::optional<Bytes> data(std::size_t item, std::string_view type) override;
    std::int64_t clearContents() override;
    bool writeItems(const std::vector<PasteboardItem>& items) override;

    // An application copies: replaces the contents and bumps the change count.
    void copy(std::vector<PasteboardItem> items);
    void copyText(std::string_view text);
    std::vector<PasteboardItem> contents() const;
    std::int64_t currentChangeCount() const;
    // Plain text of the first item that has some, as a paste would insert it.
    std::optional<std::string> plainText() const;
    // The same, fetched by an application that pastes: counted as a data request.
    std::optional<std::string> fetchPlainText();
    // Like an owner whose contents live in the owning process (X11): data requests are
    // counted and dataRequestCount() reports them.
    void countDataRequests(bool on);
    bool servesRequestsByTime() const override { return servesByTime_.load(); }
    void setServesRequestsByTime(bool on) { servesByTime_ = on; }
    std::optional<std::uint64_t> dataRequestCount() override;
    // Data of this type is announced but never delivered (an owner that fails).
    void setUndeliverableType(std::string type);
    // The next `count` writes fail.
    void failNextWrites(std::size_t count);
    // Every snapshot fails this way (an owner that hangs or answers garbage) until reset.
    void failSnapshots(std::optional<SnapshotFailure> why);
    PasteboardSnapshot snapshot(const SnapshotLimits& limits) override;
    std::size_t offMainThreadAccesses() const;

private:
    void noteAccess();

    const MainLoop& loop_;
    std::atomic<bool> servesByTime_{true};
    mutable std::mutex mutex_;
    std::vector<PasteboardItem> items_;
    std::int64_t changeCount_ = 0;
    std::set<std::string, std::less<>> undeliverable_;
    std::size_t failingWrites_ = 0;
    std::optional<SnapshotFailure> failingSnapshots_;
    std::size_t offMainThreadAccesses_ = 0;
    bool countingRequests_ = false;
    std::uint64_t dataRequests_ = 0;
};

Bytes bytesOf(std::string_view text);

} // namespace Platform
