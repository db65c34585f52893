#pragma once

#include "platform/pasteboard.h"
#include "platform/subscription.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace Platform {

class GLibMainLoop;
class X11ClipboardReader;

// The CLIPBOARD selection as a pasteboard of one item: every target its owner offers. The
// contents of another owner are fetched on demand (INCR included), each request limited
// in time so that a dead owner cannot hold up the main loop. While we own the selection we
// serve what was written, every target byte for byte with its saved type and format, large
// ones over INCR. The change count follows XFIXES owner notifications and SelectionClear,
// never owner window ids, which the server reuses.
class X11Pasteboard final : public Pasteboard {
public:
    static constexpr std::chrono::milliseconds requestTimeout{1000};
    static constexpr std::chrono::milliseconds handOverTimeout{3000};
    static constexpr std::size_t largestChunk = 256 * 1024;

    // Null when the display cannot be opened or lacks XFIXES. Main thread only. Another
    // selection than CLIPBOARD (PRIMARY) is served and saved the same way.
    static std::unique_ptr<X11Pasteboard> open(GLibMainLoop& loop,
                                               std::string selection = "CLIPBOARD");
    ~X11Pasteboard() override;

    std::int64_t changeCount() override;
    std::size_t itemCount() override;
    std::vector<std::string> types(std::size_t item) override;
    std::optional<Bytes> data(std::size_t item, std::string_view type) override;
    std::int64_t clearContents() override;
    bool writeItems(const std::vector<PasteboardItem>& items) override;
    std::optional<std::uint64_t> dataRequestCount() override;
    // The save reads on a connection of its own, so a hung owner never holds up the loop.
    bool snapshotsOffMainLoop() const override { return true; }
    PasteboardSnapshot snapshot(const SnapshotLimits& limits) override;

    // Contents we serve vanish when we exit: hand them to a running clipboard manager
    // (ICCCM SAVE_TARGETS). True when one took them. Main thread only.
    bool handOverToClipboardManager();
    // The same, else a small child process keeps serving them until another client takes
    // the clipboard. True when either holds them now. Main thread only.
    bool keepContentsAfterExit();
    bool ownsClipboard() const { return owned_; }
    // The resource id base of the connection that serves the clipboard.
    std::uint32_t resourceIdBase() const;

private:
    struct Target {
        unsigned long atom;
        unsigned long type;
        int format;
        std::shared_ptr<const Bytes> data; // format 32: 4 bytes per item
    };
    struct Fetched {
        unsigned long type = 0;
        int format = 8;
        Bytes data;
    };
    // What was served before our latest ownership, from `since` to `until` (server times).
    struct Earlier {
        unsigned long since;
        unsigned long until;
        std::vector<Target> targets;
    };
    struct Outgoing {
        unsigned long requestor;
        unsigned long property;
        Target target;
        std::size_t offset = 0;
        std::chrono::steady_clock::time_point deadline;
    };

    X11Pasteboard(GLibMainLoop& loop, Display* display, int fixesEventBase, std::string selection);
    unsigned long atom(std::string_view name);
    std::string atomName(unsigned long atom);
    void pump();
    void handle(XEvent& event);
    bool waitFor(const std::function<bool(const XEvent&)>& wanted, XEvent& out,
                 std::chrono::milliseconds timeout);
    std::optional<Fetched> convert(unsigned long selection, unsigned long target);
    std::optional<Fetched> readProperty(bool remove);
    std::optional<unsigned long> serverTime();
    void serve(const XEvent& request);
    bool serveOne(unsigned long requestor, unsigned long target, unsigned long property,
                  const std::vector<Target>& contents, unsigned long since);
    void putProperty(unsigned long window, unsigned long property, const Target& target,
                     std::size_t offset, std::size_t length);
    void continueTransfer(unsigned long window, unsigned long property);
    void expireTransfers();
    static const Target* find(const std::vector<Target>& contents, unsigned long atom);

    GLibMainLoop& loop_;
    Display* display_;
    const int fixesEventBase_;
    const std::string selection_;
    std::atomic<bool> lost_{false};
    unsigned long window_ = 0;
    std::size_t chunk_ = largestChunk;
    std::map<std::string, unsigned long, std::less<>> atoms_;

    std::int64_t changeCount_ = 0;
    bool owned_ = false;
    unsigned long ownedSince_ = 0;
    std::vector<Target> served_;
    // A busy application may ask for a paste after we put the user's contents back; it
    // stamps the request with its shortcut's time, which says what it meant to paste.
    std::optional<Earlier> earlier_;
    std::uint64_t requests_ = 0;

    // What the last save read, so that writing the same bytes back restores type and format.
    std::map<std::string, Target, std::less<>> saved_;
    std::optional<std::vector<std::string>> typesCache_;
    std::int64_t typesCacheCount_ = -1;

    // Type and format of what the last snapshot read (it runs on another thread), known by
    // size and hash so that the bytes need not be kept twice.
    struct SnapshotTarget {
        unsigned long type;
        int format;
        std::size_t size;
        std::size_t hash;
    };
    std::optional<Target> fromSnapshot(unsigned long atom, const std::string& name,
                                       const Bytes& bytes);
    std::string displayName_;
    std::mutex readerMutex_; // one snapshot at a time; guards reader_
    std::unique_ptr<X11ClipboardReader> reader_;
    std::mutex snapshotMutex_;
    std::map<std::string, SnapshotTarget, std::less<>> snapshotTargets_;

    std::vector<Outgoing> outgoing_;
    Subscription watch_;
    Subscription sweep_;
};

} // namespace Platform
