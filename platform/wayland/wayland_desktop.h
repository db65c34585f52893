#pragma once

#include "platform/desktop.h"
#include "platform/input_methods/layout_and_input_methods.h"
#include "platform/linux_session/linux_session.h"
#include "platform/wayland/wayland_accessibility.h"
#include "platform/wayland/wayland_event_poster.h"
#include "platform/wayland/wayland_event_taps.h"
#include "platform/wayland/wayland_key_listener.h"
#include "platform/wayland/wayland_keymap_source.h"
#include "platform/wayland/wayland_pasteboard.h"
#include "platform/wayland/wayland_permissions.h"
#include "platform/wayland/wayland_secret_field.h"
#include "platform/wayland/wayland_workspace.h"

#include <memory>

namespace Platform {

// The whole Wayland desktop on a wlroots compositor, built on the thread that will run its
// main loop. Each Wayland service has a connection of its own, as on X11; the listener's is
// the one whose loss ends the desktop.
class WaylandDesktop final : public Desktop {
public:
    // Null when the compositor lacks what a service needs (a seat, input method, virtual
    // keyboard, data-control, foreign-toplevel). Another input method holding the seat is
    // no reason: `seatTaken` hears it once and the rest still serves.
    static std::unique_ptr<WaylandDesktop> open(WaylandKeyListener::Note seatTaken);
    ~WaylandDesktop() override;
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    Services services() override;
    void onLost(std::function<void()> handler) override;
    // What we serve on the clipboard (and the primary selection) would vanish with us: a small
    // child process of ours keeps serving each until someone else sets it.
    void prepareForExit() override;

private:
    WaylandDesktop() = default;
    DesktopTexts texts() const;

    LinuxSession session_;
    std::unique_ptr<WaylandKeyListener> listener_;
    std::unique_ptr<WaylandKeymapSource> keymap_;
    std::unique_ptr<LayoutAndInputMethods> inputSources_;
    std::unique_ptr<WaylandEventPoster> poster_;
    std::unique_ptr<WaylandEventTaps> taps_;
    std::unique_ptr<WaylandPasteboard> pasteboard_;
    std::unique_ptr<WaylandPasteboard> primary_; // null without it
    std::unique_ptr<WaylandWorkspace> workspace_;
    std::unique_ptr<WaylandAccessibility> accessibility_;
    std::unique_ptr<WaylandPermissions> permissions_;
    std::unique_ptr<WaylandSecretField> secretField_;
    // Fcitx5 tells no change of its state: it is asked again at each window change.
    Subscription fcitxRefresh_;
};

} // namespace Platform
