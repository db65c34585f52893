#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace Platform {

// What the poster and the pasteboard tell the taps about their own requests. RECORD shows each
// XTEST FakeInput request with the sending client's resource id base, and the device event it
// generates follows at once; the poster notes the tag of every request it sends, in order, so a tap
// can stamp that event. Any thread.
class X11PostTags {
public:
    // Requests nobody claimed (no tap was running) are forgotten beyond this.
    static constexpr std::size_t capacity = 512;

    void setPosterIdBase(std::uint32_t idBase) { posterIdBase_.store(idBase); }
    // 0 while no poster is connected.
    std::uint32_t posterIdBase() const { return posterIdBase_.load(); }

    // The pasteboard's connection: its replies to applications' data requests are followed.
    void setPasteboardIdBase(std::uint32_t idBase) { pasteboardIdBase_.store(idBase); }
    std::uint32_t pasteboardIdBase() const { return pasteboardIdBase_.load(); }
    // Likewise the PRIMARY selection's.
    void setPrimaryIdBase(std::uint32_t idBase) { primaryIdBase_.store(idBase); }
    std::uint32_t primaryIdBase() const { return primaryIdBase_.load(); }

    // Before the poster sends a FakeInput request of X event `type` for `detail`.
    void noteRequest(std::uint8_t type, std::uint8_t detail, std::int64_t tag);
    // The tag of the poster's request the tap has just seen; older unclaimed entries that
    // do not match are dropped.
    std::optional<std::int64_t> claim(std::uint8_t type, std::uint8_t detail);

private:
    struct Entry {
        std::uint8_t type;
        std::uint8_t detail;
        std::int64_t tag;
    };
    std::atomic<std::uint32_t> posterIdBase_{0};
    std::atomic<std::uint32_t> pasteboardIdBase_{0};
    std::atomic<std::uint32_t> primaryIdBase_{0};
    std::mutex mutex_;
    std::deque<Entry> entries_;
};

} // namespace Platform
