/*
 * Creates the input method and focus services on request and lends out pointers to its members, so
 * the session must outlive every Services it fills in.
 */
#include "platform/linux_session/linux_session.h"

namespace Platform {

void LinuxSession::openInputMethods() {
    ibus = std::make_unique<IBusInputMethod>();
    fcitx = std::make_unique<FcitxInputMethod>(bus);
}

AtspiFocus* LinuxSession::openAtspiFocus() {
    atspiFocus = std::make_unique<AtspiFocus>(bus);
    return atspiFocus.get();
}

void LinuxSession::fillIn(Services& services) {
    services.mainLoop = &loop;
    services.clock = &clock;
    services.process = &process;
    services.urlOpener = &urlOpener;
    services.statusBar = &statusBar;
}

} // namespace Platform
