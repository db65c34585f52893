#pragma once

#include "bridge/tap_log.h"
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

namespace Bridge {

// Erases a trigger and types after it while the user keeps typing. The tap only listens, so
// the user's keys typed after the trigger reach the application before we act, and more may
// land among ours. The tap reports both in the order the system took them, which tells where
// each landed; what landed wrong is erased and typed again until it all stands right.
// Work queue only; it waits for the main loop, which owns the log.
class OrderedTyping {
public:
    // How long our keys may take to come back through the tap. They come in a few
    // milliseconds; past it they are taken to have landed after all the tap has shown.
    static constexpr std::chrono::milliseconds echoWait{1000};
    // How long after its shortcut an application may take to fetch a paste before it is
    // taken to have pasted at the shortcut (some never tell).
    static constexpr std::chrono::milliseconds fetchWait{200};
    // The same when the application had yet to fetch when the clipboard went back, which it
    // can only have fetched from us: it is busy, and its fetch says where the text went.
    static constexpr std::chrono::milliseconds busyFetchWait{2000};
    // Rounds that end without a key of the user's coming in the way and still leave the text
    // wrong (our keys refused or dropped). Rounds the user's typing cut short are not
    // counted: each one costs a key of the user's, so they end when the user pauses.
    static constexpr int maxRounds = 64;
    // More of the user's characters than this after the trigger, with more still coming,
    // and erasing and typing them all again would only fall further behind: the trigger
    // stays as typed.
    static constexpr std::size_t maxBehind = 40;
    // Rounds in a row the user's keys cut short without progress before waiting for a pause.
    static constexpr int maxStalls = 4;
    // The longest such wait: a typist steadily slower than us who merely held a key through
    // a few rounds is chased again after it.
    static constexpr std::chrono::milliseconds pauseWait{1000};
    // Beyond posting a fix, for our keys to come back through the tap.
    static constexpr std::chrono::milliseconds echoMargin{5};
    // How long the user must have paused for an expansion that far behind to go ahead.
    static constexpr std::chrono::milliseconds pauseBehind{30};

    using Wanted = std::function<std::vector<std::string>(const std::vector<std::string>& typed)>;

    // Why begin() leaves the trigger as typed.
    enum class Refusal {
        none,
        caretMoved, // a key that may move the caret came after the trigger
        unknown,    // the log no longer holds what came after it, or keys of ours are still out
        behind,     // too far behind a user who is still typing
    };

    // `triggerEnd`: the log number of the trigger's last key. `earlierKeys`: how many key
    // presses of ours went out before this expansion (all must have come back).
    OrderedTyping(Platform::MainLoop& loop, Platform::EventPoster& poster, Platform::Clock& clock,
                  const TapLog& log, std::uint64_t triggerEnd, std::size_t triggerLength,
                  std::uint64_t earlierKeys = 0);

    // Whether the trigger may be erased; nothing is posted otherwise. Call once, before
    // anything else. `stayBehind`: an earlier expansion was left, or finished, too far behind
    // and the queue has not caught up since; this one is left too when as far behind, even
    // if the user has paused (each would erase and type again all that follows it).
    Refusal begin(bool stayBehind = false);
    // begin() found more than maxBehind characters after the trigger.
    bool farBehind() const { return farBehind_; }
    // The user's characters after the trigger as last read.
    std::size_t typedAfter() const;
    // The user's characters after the trigger as last read, in the order typed.
    std::string typedText() const;
    // Posts what turns the text after the trigger's start into `wanted` of the user's
    // characters, and repeats until the application holds exactly that. False when it did
    // not get there: then lost() says whether the text is no longer known.
    bool settle(const Wanted& wanted);
    // The first round of settle() alone: posts without waiting for anything to come back.
    void start(const Wanted& wanted);
    // A key that may move the caret came after the trigger (settle() stopped for it).
    bool caretMoved() const { return caretMoved_; }
    // Something of ours went out and where the text stands is no longer known for sure: a
    // caret key came among our keys, our keys did not come back in time, or they never got
    // the text right. What the user has typed so far may sit anywhere.
    bool lost() const { return lost_; }
    // A key that may move the caret came once all of ours had landed, before the text stood
    // as wanted: it stays as it was then (what we had erased of the user's is not typed back).
    bool stoppedShort() const { return stoppedShort_; }
    // Key presses of ours that went out (the paste shortcut included).
    std::size_t keysPosted() const { return keys_.size(); }
    // After our paste shortcut went out. The application may take the text later, after
    // keys the user typed meanwhile; the tap says when. `unfetched`: it had not taken it
    // yet when the clipboard went back.
    void notePaste(std::string text, bool unfetched = false);
    // The tap never tells when an application took a paste.
    void takePastesAtShortcut() { pasteAtShortcut_ = true; }
    // A press refused while `gone()` says so ends the typing (settle() answers false): the
    // place it was meant for is gone (the focus moved), and nothing more can land there.
    void endWhenRefused(std::function<bool()> gone) { gone_ = std::move(gone); }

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
    // when a caret key came. `assumed`: our keys did not come back in time; the text is then
    // what it would be had they landed after everything the tap showed.
    std::optional<Core::FieldTail> landed(bool& assumed);
    // The text after the trigger's start as the log shows it; nothing when a key that may
    // move the caret came. `pasteAtShortcut`: for applications that never tell when they
    // took a paste, it is taken to land where its shortcut did.
    // `restLanded`: ours not yet back are taken to have landed after all the entries.
    std::optional<Replayed> replay(const std::vector<TapLog::Entry>& entries, bool pasteAtShortcut,
                                   bool restLanded = false);
    // Reads the log past the trigger, noting how far it went; false when the log no longer
    // holds all of it.
    bool read();
    bool userTypedSinceRead();
    // Waits until the user has paused long enough for `fix` to go out whole, at most
    // pauseWait; false when the wait is pointless (a caret key came, or the log no longer holds the
    // trigger).
    bool waitForPause(const Core::FieldTail::Fix& fix);
    // Posts `fix`, or its start when a key of the user's comes meanwhile (then false).
    bool post(const Core::FieldTail::Fix& fix, bool stopForUser = true);

    Platform::MainLoop& loop_;
    Platform::EventPoster& poster_;
    Platform::Clock& clock_;
    const TapLog& log_;
    const std::uint64_t triggerEnd_;
    const std::size_t triggerLength_;
    const std::uint64_t earlierKeys_;
    std::uint64_t firstOurs_ = 0;        // log numbers below it hold nothing of ours
    std::uint64_t readUpTo_ = 0;         // the log was last read below this number
    std::vector<TapLog::Entry> entries_; // read so far, from the trigger on
    std::vector<Posted> keys_;
    std::vector<std::string> pastes_; // in the order of their shortcuts in keys_
    bool pasteAtShortcut_ = false;
    std::function<bool()> gone_;
    bool ended_ = false;
    bool pasteUnfetched_ = false;
    bool caretMoved_ = false;
    // The text up to the caret key when all of ours had landed before it.
    std::optional<Core::FieldTail> beforeCaret_;
    bool lost_ = false;
    bool stoppedShort_ = false;
    bool farBehind_ = false;
};

} // namespace Bridge
