#pragma once

#include "platform/backend_choice/session_environment.h"
#include "platform/desktop.h"
#include "platform/desktop_backend.h"
#include "platform/main_loop.h"
#include "platform/subscription.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

// Chooses the desktop from a table of backends: those of the session's own type first
// (XDG_SESSION_TYPE, WAYLAND_DISPLAY, DISPLAY), the others after, the headless desktop when
// none opens. What a backend lacks is said once, and again only when it changes. Main thread.
class DesktopChooser {
public:
    using Note = DesktopBackend::Note;

    // `note` hears what a backend lacks; `listeningTaken` what the opened one says as it
    // opens (another program holds what listening needs).
    DesktopChooser(std::vector<DesktopBackend> table, const SessionEnvironment& session, Note note,
                   Note listeningTaken = {});
    // The backends built in, for this process's session.
    static DesktopChooser forThisSession(Note note, Note listeningTaken);

    // Never null: the first backend that opens, else the headless desktop, which speaks
    // for the backend the session wanted.
    std::unique_ptr<Desktop> open();

    // For a headless desktop open() gave: calls `handler` on `loop`, once, as soon as a
    // backend can open now, asking every second. Nothing to watch for any other desktop.
    // The chooser must outlive the subscription.
    Subscription watchForBetter(Desktop& desktop, MainLoop& loop, std::function<void()> handler);

    // The table's indices in the order they are tried.
    const std::vector<std::size_t>& order() const { return order_; }

private:
    bool ready(std::size_t index);

    std::vector<DesktopBackend> table_;
    std::vector<std::size_t> order_;
    std::vector<std::string> said_; // what each row lacked when last asked
    Note note_;
    Note listeningTaken_;
};

// The desktop run mode would get, for `check`.
std::unique_ptr<Desktop> openDesktop(DesktopChooser::Note note,
                                     DesktopChooser::Note listeningTaken);

} // namespace Platform
