#pragma once

#include "platform/event.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Platform {

class GLibMainLoop;
class XkbKeyboardLayout;
class WaylandVirtualKeyboard;
class WaylandTextField;

// Hears every key of the seat through an input method's keyboard grab and passes each one on
// at once, unchanged, through a virtual keyboard of its own, so that applications get the
// user's typing as without us: same keys, same order, same modifiers, same keymap (copied to
// that keyboard only when it changes: the compositor hands the grab the active keyboard's
// keymap, ours included, so copying every time would never end). Each key then reaches the
// sink as the seam's event. The compositor does not report the virtual keyboard's keys back
// to the grab: our own typing is never heard. Only one input method per seat: when another
// holds it, this one says so once and keeps out of its way. Main thread only.
class WaylandKeyListener final {
public:
    using Sink = std::function<void(const Event&)>;
    using Note = std::function<void(const std::string&)>;

    // Null when no compositor answers or it lacks a seat, an input method or a virtual
    // keyboard. `note` hears, once, that another input method holds the seat.
    static std::unique_ptr<WaylandKeyListener> open(GLibMainLoop& loop, Note note);
    ~WaylandKeyListener();
    WaylandKeyListener(const WaylandKeyListener&) = delete;
    WaylandKeyListener& operator=(const WaylandKeyListener&) = delete;

    // The grab is ours and the connection alive.
    bool listening() const;
    // Another input method held the seat when we asked.
    bool seatTaken() const;
    // Receives every heard key as a keyDown, keyUp or flagsChanged event, and
    // tapDisabledByTimeout once if the connection is lost. Null: keys are only passed on.
    void setSink(Sink sink);
    // Runs on the main thread each time the seat hands over another keymap or group.
    void onLayoutChange(std::function<void()> handler);
    // Runs once, on the main thread, when the connection to the compositor is lost.
    void onLost(std::function<void()> handler);
    // The seat's layout as last handed over (before that, the default one). Any thread.
    std::shared_ptr<const XkbKeyboardLayout> layout() const;
    // The keyboard the user's keys go on through, for ours to take the same way.
    WaylandVirtualKeyboard& keyboard();
    // The focused field as the input method sees it, which can replace a trigger in one step.
    WaylandTextField& textField();
    // From a key's arrival to its going out again, for the last key passed on.
    std::chrono::nanoseconds lastForwardDelay() const;

    struct Connection;

private:
    explicit WaylandKeyListener(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

} // namespace Platform
