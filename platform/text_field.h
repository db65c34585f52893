#pragma once

#include <functional>
#include <string>

namespace Platform {

// The focused text field, edited in one step where the desktop lets us (an input method's
// delete-surrounding-text and commit): no Backspace that the user's keys can overtake, no
// clipboard, any Unicode. Main thread only.
class TextField {
public:
    using Finished = std::function<void(bool replaced)>;

    virtual ~TextField() = default;
    // The focused field takes a replacement this way now; never a password or PIN field.
    virtual bool takesText() const = 0;
    // Replaces `before`, which ends right at the caret (it may still be on its way to the
    // field), with `text`. The user's keys from this call on are held and reach the field
    // after the replacement, in order. `finished` runs once, on the main loop: true when the
    // field shows the replacement; false when nothing of it was changed (`before` never
    // showed up, the field went away), the held keys let through.
    virtual void replace(std::string before, std::string text, Finished finished) = 0;
};

} // namespace Platform
