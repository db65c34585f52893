#pragma once

#include "platform/text_field.h"
#include "platform/wayland/surrounding_replacement.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
// whole of what it replaces before the caret, and holds the user's keys from the moment it is
// asked until the field shows the replacement: the commit and the passed-on keys travel
// different paths, and an application may apply the commit before a key passed on earlier.
// Main thread only.
class WaylandTextField final : public TextField {
public:
    // The longest wait for the field to show what is replaced, then again for the replacement.
    static constexpr std::chrono::milliseconds settleLimit{500};

    WaylandTextField(GLibMainLoop& loop, WaylandVirtualKeyboard& keyboard);
    ~WaylandTextField() override;
    void setInputMethod(zwp_input_method_v2* inputMethod) { inputMethod_ = inputMethod; }

    // A field that takes text this way now: active, and not for a password or PIN.
    bool takesText() const override;
    // The focused field says it is for a password or PIN. Any thread.
    bool secret() const { return secret_; }
    // Answers unchanged when `before` never showed up or the field went away first, shown
    // once the field shows the replacement, unconfirmed when it went out and the field did not
    // show it in time or went away (the focus moved, the connection was lost).
    void replace(std::string before, std::string text, Finished finished) override;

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
        SurroundingText surrounding;
        std::uint32_t purpose = 0;
    };
    struct Held {
        bool isKey;
        std::uint32_t a, b, c, d;
    };
    void commit();
    void finish(Answer answer);
    void settleWithin(std::chrono::milliseconds limit);

    GLibMainLoop& loop_;
    WaylandVirtualKeyboard& keyboard_;
    zwp_input_method_v2* inputMethod_ = nullptr;
    State current_, pending_;
    std::atomic<bool> secret_{false};
    std::uint32_t doneCount_ = 0;
    Phase phase_ = Phase::idle;
    std::optional<SurroundingReplacement> replacement_;
    Finished finished_;
    std::vector<Held> held_;
    std::unique_ptr<Subscription> timer_;
};

} // namespace Platform
