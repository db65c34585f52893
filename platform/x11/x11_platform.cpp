#include "platform/x11/x11_platform.h"

#include "core/text/language.h"
#include "platform/atspi/accessibility_support.h"
#include "platform/x11/x11_texts.h"

#include <X11/Xlib.h>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Platform {

namespace {

// "A", "A and B", "A, B and C"; in Chinese "A、B 與 C".
std::string listed(const std::vector<std::string>& names, const char* separator,
                   const char* lastSeparator) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? lastSeparator : separator;
        text += names[i];
    }
    return text;
}

// What open() sets up: the keyboard (XKB), the poster (XTEST), the pasteboard (XFIXES).
std::vector<std::string> lackingExtensions(Display* display) {
    std::vector<std::string> lacking;
    for (const auto& [extension, name] :
         {std::pair{"XKEYBOARD", "XKB"}, std::pair{"XTEST", "XTEST"},
          std::pair{"XFIXES", "XFIXES"}}) {
        int opcode = 0, event = 0, error = 0;
        if (!XQueryExtension(display, extension, &opcode, &event, &error)) lacking.push_back(name);
    }
    return lacking;
}

using Connection = std::unique_ptr<Display, int (*)(Display*)>;

// A server whose last client leaves resets and refuses connections meanwhile; the readiness
// probe just before is often that client. Waits out a reset, no longer.
Connection connectThroughReset() {
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) return {display, XCloseDisplay};
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {nullptr, XCloseDisplay};
}

} // namespace

DesktopBackend::Readiness X11Platform::readiness() {
    // A short-lived connection of its own, as open() will make its own.
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) return {};
    const std::vector<std::string> lacking = lackingExtensions(probe);
    const std::string display = DisplayString(probe);
    XCloseDisplay(probe);
    if (lacking.empty()) return {true, {}};
    using Core::localized;
    return {false,
            localized("The X display " + display + " lacks " + listed(lacking, ", ", " and ") +
                          "; Vantrel starts on it once it has XKB, XTEST and XFIXES",
                      "X 顯示器 " + display + " 缺少 " + listed(lacking, "、", " 與 ") +
                          "；具備 XKB、XTEST 與 XFIXES 後 Vantrel 才會在其上啟動")};
}

std::unique_ptr<X11Platform> X11Platform::open() {
    // Held until every service has its own connection, so that the server never loses its
    // last client (and resets) between two of ours; checked first, so that no service
    // half-starts without what it needs.
    const Connection holder = connectThroughReset();
    if (!holder || !lackingExtensions(holder.get()).empty()) return nullptr;

    std::unique_ptr<X11Platform> platform(new X11Platform);
    auto& p = *platform;
    LinuxSession& session = p.session_;
    p.keyboard_ = X11Keyboard::open(session.loop);
    if (!p.keyboard_) return nullptr;
    session.openInputMethods();
    p.inputSources_ = std::make_unique<LayoutAndInputMethods>(*p.keyboard_, session.ibus.get(),
                                                              session.fcitx.get());
    p.poster_ = X11EventPoster::open(*p.keyboard_, p.tags_);
    p.pasteboard_ = X11Pasteboard::open(session.loop);
    p.primary_ = X11Pasteboard::open(session.loop, "PRIMARY");
    p.workspace_ = X11Workspace::open(session.loop);
    p.keyboardGrab_ = X11KeyboardGrab::open(session.loop);
    if (!p.keyboardGrab_) return nullptr;
    p.accessibility_ = X11Accessibility::open(session.openAtspiFocus(), p.workspace_.get());
    if (!p.poster_ || !p.pasteboard_ || !p.primary_ || !p.workspace_ || !p.accessibility_)
        return nullptr;
    p.tags_.setPasteboardIdBase(p.pasteboard_->resourceIdBase());
    p.tags_.setPrimaryIdBase(p.primary_->resourceIdBase());
    p.accessibility_->setSupport(accessibilitySupport(session.bus));
    p.fcitxRefresh_ = p.workspace_->observeWindowActivations(
        [fcitx = session.fcitx.get()](const std::optional<RunningApplication>&) {
            fcitx->refresh();
        });
    p.taps_ = std::make_unique<X11EventTaps>(session.loop, p.keyboard_.get(), p.tags_);
    return platform;
}

// The pasteboard hands what it serves to a clipboard manager as it goes.
X11Platform::~X11Platform() = default;

Services X11Platform::services() {
    Services s;
    session_.fillIn(s);
    s.eventPoster = poster_.get();
    s.eventTaps = taps_.get();
    s.inputSources = inputSources_.get();
    s.pasteboard = pasteboard_.get();
    s.primarySelection = primary_.get();
    s.accessibility = accessibility_.get();
    s.workspace = workspace_.get();
    s.permissions = &permissions_;
    s.secureInput = keyboardGrab_.get();
    s.texts = x11Texts();
    return s;
}

bool X11Platform::claimSingleInstance() {
    X11DisplayClaim::Result result = X11DisplayClaim::take();
    if (result.outcome == X11DisplayClaim::Outcome::heldByAnother) return false;
    claim_ = std::move(result.claim);
    return true;
}

void X11Platform::onLost(std::function<void()> handler) {
    if (claim_) claim_->watch(session_.loop, std::move(handler));
}

void X11Platform::prepareForExit() {
    pasteboard_->keepContentsAfterExit();
    primary_->keepContentsAfterExit();
}

} // namespace Platform
