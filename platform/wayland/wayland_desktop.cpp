/*
 * Assembles the Wayland services into one desktop and hands them out as plain pointers. open
 * builds them in order of dependency: the key listener comes first, since the keymap source, event
 * poster, taps, permissions and secret field are all made from it, and the workspace precedes the
 * accessibility service that uses it. services exposes what open made while the desktop keeps
 * ownership, so those pointers are good only as long as it lives.
 */
#include "platform/wayland/wayland_desktop.h"

#include "platform/atspi/accessibility_support.h"
#include "platform/wayland/wayland_compositor_survey.h"
#include "platform/wayland/wayland_desktop_available.h"
#include "platform/wayland/wayland_text_field.h"
#include "platform/wayland/wayland_texts.h"

#include <string>
#include <utility>

namespace Platform {

std::unique_ptr<WaylandDesktop> WaylandDesktop::open(WaylandKeyListener::Note seatTaken) {
    std::unique_ptr<WaylandDesktop> desktop(new WaylandDesktop);
    auto& d = *desktop;
    LinuxSession& session = d.session_;
    d.listener_ = WaylandKeyListener::open(session.loop, std::move(seatTaken));
    if (!d.listener_) return nullptr;
    d.pasteboard_ = WaylandPasteboard::open(session.loop);
    d.workspace_ = WaylandWorkspace::open(session.loop);
    if (!d.pasteboard_ || !d.workspace_) return nullptr;
    // Compositors without it (data-control before version 2) leave Shift+Insert's pastes to
    // the clipboard.
    d.primary_ = WaylandPasteboard::open(session.loop, WaylandSelection::primary);
    d.keymap_ = std::make_unique<WaylandKeymapSource>(*d.listener_);
    // Has to precede the input sources, which are given the session's ibus and fcitx pointers as
    // they stand at that moment.
    session.openInputMethods();
    d.inputSources_ = std::make_unique<LayoutAndInputMethods>(*d.keymap_, session.ibus.get(),
                                                              session.fcitx.get());
    d.poster_ = std::make_unique<WaylandEventPoster>(*d.listener_);
    d.taps_ = std::make_unique<WaylandEventTaps>(*d.listener_);
    d.accessibility_ =
        std::make_unique<WaylandAccessibility>(session.openAtspiFocus(), *d.workspace_);
    d.accessibility_->setSupport(accessibilitySupport(session.bus));
    d.permissions_ = std::make_unique<WaylandPermissions>(*d.listener_);
    d.secretField_ = std::make_unique<WaylandSecretField>(d.listener_->textField());
    // The raw fcitx pointer is captured once. session_ is declared first and fcitxRefresh_ last,
    // so destruction drops this observer before the workspace and the session go.
    d.fcitxRefresh_ = d.workspace_->observeActivations(
        [fcitx = session.fcitx.get()](const std::optional<RunningApplication>&) {
            fcitx->refresh();
        });
    return desktop;
}

// Members go in reverse order of declaration, so the services built on the listener are gone
// before it. The taps depend on this: their destructor still calls the listener.
WaylandDesktop::~WaylandDesktop() = default;

Services WaylandDesktop::services() {
    Services s;
    session_.fillIn(s);
    s.eventPoster = poster_.get();
    s.eventTaps = taps_.get();
    s.inputSources = inputSources_.get();
    s.pasteboard = pasteboard_.get();
    s.primarySelection = primary_.get();
    s.accessibility = accessibility_.get();
    s.workspace = workspace_.get();
    s.permissions = permissions_.get();
    s.secureInput = secretField_.get();
    s.textField = &listener_->textField();
    s.texts = texts();
    return s;
}

DesktopTexts WaylandDesktop::texts() const {
    // The seat's input method is asked of the listener: a survey's own would find ours there.
    std::optional<CompositorOffer> offer = surveyCompositor(false);
    // `free` here means that no other input method holds the slot, which includes the usual case
    // of our own listener having it.
    if (offer && offer->inputMethod != CompositorOffer::InputMethod::absent)
        offer->inputMethod = listener_->seatTaken() ? CompositorOffer::InputMethod::taken
                                                    : CompositorOffer::InputMethod::free;
    return waylandTexts(offer);
}

void WaylandDesktop::onLost(std::function<void()> handler) {
    listener_->onLost(std::move(handler));
}

void WaylandDesktop::prepareForExit() {
    pasteboard_->keepContentsAfterExit();
    if (primary_) primary_->keepContentsAfterExit();
}

bool waylandDesktopBuilt() {
    return true;
}

std::unique_ptr<Desktop> openWaylandDesktop(std::function<void(const std::string&)> seatTaken) {
    return WaylandDesktop::open(std::move(seatTaken));
}

} // namespace Platform
