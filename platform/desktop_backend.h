#pragma once

#include "platform/desktop.h"
#include "platform/desktop_texts.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Platform {

// One row of the table the desktop is chosen from: a backend as seen before it is opened.
struct DesktopBackend {
    // Whether open() can succeed now, asked of exactly what open() needs and cheap enough to
    // ask once a second; nothing opened stays open.
    struct Readiness {
        bool ready = false;
        // Why not, in one line for the log, when the backend's server answered but lacks
        // what it needs; empty when there is nothing to talk to (no display, no session).
        std::string lacking;
    };

    // The session type it serves natively, in XDG_SESSION_TYPE's words ("x11", "wayland").
    std::string_view sessionType;
    std::function<Readiness()> readiness;
    // Hears one line for the log. Null: nothing is said.
    using Note = std::function<void(const std::string&)>;
    // Null when it cannot open after all. `listeningTaken` hears, once, that another program
    // holds what listening needs (on Wayland: another input method holds the seat).
    std::function<std::unique_ptr<Desktop>(const Note& listeningTaken)> open;
    // Also what the headless desktop says when this is the backend the session wanted.
    std::function<DesktopTexts()> texts;
};

} // namespace Platform
