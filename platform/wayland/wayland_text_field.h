#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct zwp_input_method_v2;

namespace Platform {

class GLibMainLoop;
class WaylandVirtualKeyboard;
class Subscription;

// The focused text field as the input method sees it (text-input-v3 on the application's
// side): its text around the caret and its purpose, applied at each `done`. It replaces a
// trigger with delete-surrounding + commit-string, but only once the field's text shows the
// whole trigger before the caret, and holds the user's keys from the moment it is asked until
// the field shows the replacement: the commit and the passed-on keys travel different paths,
// and an application may apply the commit before a key passed on earlier. Main thread only.
class WaylandTextField {
public:
    // The longest wait for the field to show the trigger, then the replacement.
    static constexpr std::chrono::milliseconds settleLimit{500};
    using Finished = std::function<void(bool replaced)>;

    WaylandTextField(GLibMainLoop& loop, WaylandVirtualKeyboard& keyboard);
    ~WaylandTextField();
    void setInputMethod(zwp_input_method_v2* inputMethod) { inputMethod_ = inputMethod; }

    // A field that takes text this way now: active, and not for a password or PIN.
    bool takesText() const;
    // The focused field says it is for a password or PIN. Any thread.
    bool secret() const { return secret_; }
    // Replaces `trigger` (UTF-8, just typed) before the caret with `text`; `finished` runs
    // once, on the main loop: true when the field showed the replacement (or the commit went
    // out and the wait ran out), false when the trigger never showed up or the field went away.
    void replace(std::string trigger, std::string text, Finished finished);

    // From the listener: while this holds, the user's keys wait here, in order.
    bool holdingKeys() const { return phase_ != Phase::idle; }
    void holdKey(std::uint32_t time, std::uint32_t key, std::uint32_t state);
    void holdModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                       std::uint32_t group);

    // The input method's events.
    void activate() { pending_ = State{}, pending_.active = true; }
    void deactivate() { pending_ = State{}; }
    void surroundingText(const char* text, std::uint32_t cursor);
    void contentType(std::uint32_t purpose) { pending_.purpose = purpose; }
    void done();

private:
    enum class Phase { idle, awaitingTrigger, awaitingReplacement };
    struct State {
        bool active = false;
        std::string text;
        std::uint32_t cursor = 0;
        std::uint32_t purpose = 0;
    };
    struct Held {
        bool isKey;
        std::uint32_t a, b, c, d;
    };
    bool beforeCaretEndsWith(const std::string& tail) const;
    void commit();
    void finish(bool replaced);

    GLibMainLoop& loop_;
    WaylandVirtualKeyboard& keyboard_;
    zwp_input_method_v2* inputMethod_ = nullptr;
    State current_, pending_;
    std::atomic<bool> secret_{false};
    std::uint32_t doneCount_ = 0;
    Phase phase_ = Phase::idle;
    std::string trigger_, text_;
    Finished finished_;
    std::vector<Held> held_;
    std::unique_ptr<Subscription> timer_;
};

} // namespace Platform
