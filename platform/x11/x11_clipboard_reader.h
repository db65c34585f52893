#pragma once

#include "platform/pasteboard.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace Platform {

// Reads the whole CLIPBOARD (or another selection) on a connection of its own, on the calling
// thread, within one time limit and one byte cap for everything (TARGETS, every target, every INCR
// chunk). It never waits for the main loop, so a hung owner holds up only the caller. After a
// failed read the connection is spent: replies and chunks still on their way must not be taken for
// the next read's.
class X11ClipboardReader {
public:
    struct Target {
        std::string name;
        unsigned long type;
        int format;
        Bytes data; // format 32: 4 bytes per item
    };
    struct Result {
        std::vector<Target> targets;
        std::optional<SnapshotFailure> failure;
    };

    // Null when the display cannot be opened.
    static std::unique_ptr<X11ClipboardReader> open(const std::string& displayName,
                                                    const std::string& selection = "CLIPBOARD");
    ~X11ClipboardReader();

    Result read(const SnapshotLimits& limits);
    bool spent() const { return spent_ || lost_; }

private:
    struct Budget;
    enum class Reply { ok, refused, failed };

    X11ClipboardReader(Display* display, std::string selection);
    unsigned long atom(const char* name);
    Reply convert(unsigned long target, Budget& budget, Target& out);
    Reply readProperty(Budget& budget, Target& out, bool append);
    bool waitForEvent(Budget& budget, int type, unsigned long atom, void* out);

    Display* display_;
    std::string selection_;
    std::atomic<bool> lost_{false};
    bool spent_ = false;
    unsigned long window_ = 0;
    int fixesEventBase_ = -1;
    // Liveness probes of silent owners (TARGETS requests), sent and answered, in order.
    std::uint64_t probesSent_ = 0;
    std::uint64_t probesAnswered_ = 0;
};

} // namespace Platform
