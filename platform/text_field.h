#pragma once

#include <functional>
#include <string>

namespace Platform {

// The focused text field, edited in one step where the desktop lets us (an input method's
// delete-surrounding-text and commit): no Backspace that the user's keys can overtake, no
// clipboard, any Unicode. Main thread only.
class TextField {
public:
    enum class Answer {
        shown,       // the field shows the replacement
        unchanged,   // nothing of it was changed (`before` never showed up, the field went
                     // away before it went out)
        unconfirmed, // it went out, but the field did not show it in time: it may still, so
                     // it must not be typed as well
    };
    using Finished = std::function<void(Answer)>;

    virtual ~TextField() = default;
    // The focused field takes a replacement this way now; never a password or PIN field.
    virtual bool takesText() const = 0;
    // Replaces `before`, which ends right at the caret (it may still be on its way to the
    // field), with `text`. The user's keys from this call on are held and reach the field
    // after the replacement, in order; whatever the answer, they are let through by then.
    // `finished` runs once, on the main loop.
    virtual void replace(std::string before, std::string text, Finished finished) = 0;
};

} // namespace Platform
