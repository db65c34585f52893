#pragma once

#include "app/tap_log.h"
#include "core/engine/field_tail.h"
#include "platform/clock.h"
#include "platform/event_poster.h"
#include "platform/main_loop.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace App {

// Erases a trigger and types after it while the user keeps typing. The tap only listens, so
// the user's keys typed after the trigger reach the application before we act, and more may
// land among ours. The tap reports both in the order the system took them, which tells where
// each landed; what landed wrong is erased and typed again until it all stands right.
// Work queue only; it waits for the main loop, which owns the log.
class OrderedTyping {
public:
    // How long our keys may take to come back through the tap. They come in a few
    // milliseconds; giving up leaves what was erased of the user's unwritten.
    static constexpr std::chrono::milliseconds echoWait{1000};
    // How long after its shortcut an application may take to fetch a paste before it is
    // taken to have pasted at the shortcut (some never tell).
    static constexpr std::chrono::milliseconds fetchWait{200};
    // The same when the application had yet to fetch when the clipboard went back, which it
    // can only have fetched from us: it is busy, and its fetch says where the text went.
    static constexpr std::chrono::milliseconds busyFetchWait{2000};
    // Each round stops at the first key of the user's that comes meanwhile.
    static constexpr int maxRounds = 64;

    using Wanted = std::function<std::vector<std::string>(const std::vector<std::string>& typed)>;

    // `triggerEnd`: the log number of the trigger's last key.
    OrderedTyping(Platform::MainLoop& loop, Platform::EventPoster& poster, Platform::Clock& clock,
                  const TapLog& log, std::uint64_t triggerEnd, std::size_t triggerLength);

    // False when a key that may move the caret came after the trigger: nothing may be
    // erased then. Call once, before anything else.
    bool begin();
    // Posts what turns the text after the trigger's start into `wanted` of the user's
    // characters, and repeats until the application holds exactly that. False when it is no
    // longer safe (a caret key came, or our keys did not come back in time).
    bool settle(const Wanted& wanted);
    // The first round of settle() alone: posts without waiting for anything to come back.
    void start(const Wanted& wanted);
    // A key that may move the caret came after the trigger (settle() stopped for it).
    bool caretMoved() const { return caretMoved_; }
    // After our paste shortcut went out. The application may take the text later, after
    // keys the user typed meanwhile; the tap says when. `unfetched`: it had not taken it
    // yet when the clipboard went back.
    void notePaste(std::string text, bool unfetched = false);

private:
    // One of our key presses; the paste shortcut changes nothing by itself.
    struct Posted {
        std::optional<Core::FieldTail::OurKey> effect;
    };
    struct Replayed {
        Core::FieldTail tail;
        std::size_t keys = 0;   // of ours that came back
        std::size_t pastes = 0; // of ours that landed
    };

    // The text after the trigger's start once everything we posted has come back; nothing
    // when a caret key came or our keys did not come back in time.
    std::optional<Core::FieldTail> landed();
    // The text after the trigger's start as the log shows it; nothing when a key that may
    // move the caret came. `pasteAtShortcut`: for applications that never tell when they
    // took a paste, it is taken to land where its shortcut did.
    std::optional<Replayed> replay(const std::vector<TapLog::Entry>& entries, bool pasteAtShortcut);
    // Reads the log past the trigger, noting how far it went; false when the log no longer
    // holds all of it.
    bool read(std::vector<TapLog::Entry>& entries);
    bool userTypedSinceRead();
    // Posts `fix`, or its start when a key of the user's comes meanwhile.
    void post(const Core::FieldTail::Fix& fix);

    Platform::MainLoop& loop_;
    Platform::EventPoster& poster_;
    Platform::Clock& clock_;
    const TapLog& log_;
    const std::uint64_t triggerEnd_;
    const std::size_t triggerLength_;
    std::uint64_t firstOurs_ = 0; // log numbers below it hold nothing of ours
    std::uint64_t readUpTo_ = 0;  // the log was last read below this number
    std::vector<Posted> keys_;
    std::vector<std::string> pastes_; // in the order of their shortcuts in keys_
    bool pasteAtShortcut_ = false;
    bool pasteUnfetched_ = false;
    bool caretMoved_ = false;
};

} // namespace App
