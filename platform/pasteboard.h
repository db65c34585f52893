#pragma once

#include "platform/pasteboard_snapshot.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

using Bytes = std::vector<std::uint8_t>;

// One pasteboard item: its representations, type → data.
struct PasteboardItem {
    std::vector<std::pair<std::string, Bytes>> representations;

    bool operator==(const PasteboardItem&) const = default;
};

// The general pasteboard (on X11: the CLIPBOARD selection, one item holding every target its
// owner offers). Only ever used on the main loop's thread.
class Pasteboard {
public:
    // The seam's name of UTF-8 plain text; backends map it to their own.
    static constexpr std::string_view plainTextType = "text/plain;charset=utf-8";

    virtual ~Pasteboard() = default;
    // Whether a request is served by the time it carries (X11: what the selection held at
    // the paste shortcut, even once it has changed since); else by what it holds when asked.
    virtual bool servesRequestsByTime() const { return true; }
    // Grows with every change of ownership or contents, by anyone (on X11: each XFIXES
    // owner change).
    virtual std::int64_t changeCount() = 0;
    virtual std::size_t itemCount() = 0;
    virtual std::vector<std::string> types(std::size_t item) = 0;
    // Absent when the data cannot be had (no such item or type, or its owner fails).
    virtual std::optional<Bytes> data(std::size_t item, std::string_view type) = 0;
    // Empties the pasteboard and takes ownership of it; returns the new change count.
    virtual std::int64_t clearContents() = 0;
    // Adds the items after a clearContents; false when nothing was written.
    virtual bool writeItems(const std::vector<PasteboardItem>& items) = 0;
    // How many times applications have fetched data (not just the list of types) of the
    // contents this process wrote, counted since start-up; absent when the backend cannot
    // tell. Where the contents live in their owner (X11), taking them back before the
    // pasting application has fetched them would paste the old contents instead.
    virtual std::optional<std::uint64_t> dataRequestCount() { return std::nullopt; }
    // True when snapshot() runs on the calling thread without the main loop, which it then
    // never holds up; it must then not be called on the main loop's thread.
    virtual bool snapshotsOffMainLoop() const { return false; }
    // Every item and type with its data, whole within the limits, or why not; types whose
    // data cannot be had are left out. This default reads through the calls above (main
    // loop thread only) and can only enforce the byte cap.
    virtual PasteboardSnapshot snapshot(const SnapshotLimits& limits);
};

} // namespace Platform
