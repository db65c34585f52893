#pragma once

#include "platform/desktop.h"
#include "platform/desktop_backend.h"
#include "platform/input_methods/layout_and_input_methods.h"
#include "platform/linux_session/linux_session.h"
#include "platform/services.h"
#include "platform/x11/x11_accessibility.h"
#include "platform/x11/x11_display_claim.h"
#include "platform/x11/x11_event_poster.h"
#include "platform/x11/x11_event_taps.h"
#include "platform/x11/x11_keyboard.h"
#include "platform/x11/x11_keyboard_grab.h"
#include "platform/x11/x11_pasteboard.h"
#include "platform/x11/x11_permissions.h"
#include "platform/x11/x11_post_tags.h"
#include "platform/x11/x11_workspace.h"

#include <memory>

namespace Platform {

// The whole X11 desktop, built on the thread that will run its main loop. Every service
// has connections of its own, so that a slow or lost one holds up no other.
class X11Platform final : public Desktop {
public:
    // Null when DISPLAY cannot be opened or lacks what the services need (XKB, XTEST,
    // XFIXES). The event tap needs RECORD only when a tap is created.
    static std::unique_ptr<X11Platform> open();
    // Whether open() can succeed now: DISPLAY opens and offers XKB, XTEST and XFIXES; what
    // it lacks otherwise. Opens nothing that stays.
    static DesktopBackend::Readiness readiness();
    ~X11Platform() override;
    X11Platform(const X11Platform&) = delete;
    X11Platform& operator=(const X11Platform&) = delete;

    Services services() override;
    bool claimSingleInstance() override;
    void onLost(std::function<void()> handler) override;
    // What we serve on the clipboard would vanish with us: a clipboard manager keeps it, else a
    // small child process of ours (PRIMARY: the child).
    void prepareForExit() override;

    GLibMainLoop& mainLoop() { return session_.loop; }
    X11Keyboard& keyboard() { return *keyboard_; }
    X11Pasteboard& pasteboard() { return *pasteboard_; }
    X11Pasteboard& primarySelection() { return *primary_; }
    X11Workspace& workspace() { return *workspace_; }
    DesktopBus& desktopBus() { return session_.bus; }
    StatusBar& statusBar() { return session_.statusBar; }

private:
    X11Platform() = default;

    LinuxSession session_;
    X11PostTags tags_;
    X11Permissions permissions_;
    std::unique_ptr<X11Keyboard> keyboard_;
    std::unique_ptr<LayoutAndInputMethods> inputSources_;
    std::unique_ptr<X11EventPoster> poster_;
    std::unique_ptr<X11EventTaps> taps_;
    std::unique_ptr<X11Pasteboard> pasteboard_;
    std::unique_ptr<X11Pasteboard> primary_;
    std::unique_ptr<X11Workspace> workspace_;
    std::unique_ptr<X11DisplayClaim> claim_;
    std::unique_ptr<X11KeyboardGrab> keyboardGrab_;
    std::unique_ptr<X11Accessibility> accessibility_;
    // Fcitx5 tells no change of its state: it is asked again at each window change.
    Subscription fcitxRefresh_;
};

} // namespace Platform
