#include "platform/x11/x11_platform.h"

#include "platform/desktop_bus/accessibility_support.h"

#include <X11/Xlib.h>

namespace Platform {

bool X11Platform::canOpen() {
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) return false;
    XCloseDisplay(probe);
    return true;
}

std::unique_ptr<X11Platform> X11Platform::open() {
    // A cheap probe first, so that no service half-starts without a display.
    if (!canOpen()) return nullptr;

    std::unique_ptr<X11Platform> platform(new X11Platform);
    auto& p = *platform;
    p.keyboard_ = X11Keyboard::open(p.loop_);
    if (!p.keyboard_) return nullptr;
    p.ibus_ = std::make_unique<IBusInputMethod>();
    p.fcitx_ = std::make_unique<FcitxInputMethod>(p.bus_);
    p.inputSources_ =
        std::make_unique<X11InputSources>(*p.keyboard_, p.ibus_.get(), p.fcitx_.get());
    p.poster_ = X11EventPoster::open(*p.keyboard_, p.tags_);
    p.pasteboard_ = X11Pasteboard::open(p.loop_);
    p.primary_ = X11Pasteboard::open(p.loop_, "PRIMARY");
    p.workspace_ = X11Workspace::open(p.loop_);
    p.keyboardGrab_ = X11KeyboardGrab::open(p.loop_);
    if (!p.keyboardGrab_) return nullptr;
    p.atspiFocus_ = std::make_unique<AtspiFocus>(p.bus_);
    p.accessibility_ = X11Accessibility::open(p.atspiFocus_.get(), p.workspace_.get());
    if (!p.poster_ || !p.pasteboard_ || !p.primary_ || !p.workspace_ || !p.accessibility_)
        return nullptr;
    p.tags_.setPasteboardIdBase(p.pasteboard_->resourceIdBase());
    p.tags_.setPrimaryIdBase(p.primary_->resourceIdBase());
    p.accessibility_->setSupport(accessibilitySupport(p.bus_));
    p.fcitxRefresh_ = p.workspace_->observeWindowActivations(
        [fcitx = p.fcitx_.get()](const std::optional<RunningApplication>&) { fcitx->refresh(); });
    p.taps_ = std::make_unique<X11EventTaps>(p.loop_, p.keyboard_.get(), p.tags_);
    return platform;
}

// The pasteboard hands what it serves to a clipboard manager as it goes.
X11Platform::~X11Platform() = default;

Services X11Platform::services() {
    Services s;
    s.mainLoop = &loop_;
    s.clock = &clock_;
    s.eventPoster = poster_.get();
    s.eventTaps = taps_.get();
    s.inputSources = inputSources_.get();
    s.pasteboard = pasteboard_.get();
    s.primarySelection = primary_.get();
    s.accessibility = accessibility_.get();
    s.workspace = workspace_.get();
    s.permissions = &permissions_;
    s.secureInput = keyboardGrab_.get();
    s.process = &process_;
    s.urlOpener = &urlOpener_;
    s.statusBar = &statusBar_;
    return s;
}

bool X11Platform::claimSingleInstance() {
    X11DisplayClaim::Result result = X11DisplayClaim::take();
    if (result.outcome == X11DisplayClaim::Outcome::heldByAnother) return false;
    claim_ = std::move(result.claim);
    return true;
}

void X11Platform::onLost(std::function<void()> handler) {
    if (claim_) claim_->watch(loop_, std::move(handler));
}

void X11Platform::prepareForExit() {
    pasteboard_->keepContentsAfterExit();
    primary_->keepContentsAfterExit();
}

} // namespace Platform
