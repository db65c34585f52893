/*
 * Fills the service table with pointers into this object, which must therefore outlive the table;
 * one shared none_ stands in for whatever needs a display.
 */
#include "platform/headless/headless_platform.h"

namespace Platform {

Services HeadlessPlatform::services() {
    Services s;
    s.mainLoop = &loop_;
    s.clock = &clock_;
    s.eventPoster = &none_;
    s.eventTaps = &none_;
    s.inputSources = &none_;
    s.pasteboard = &none_;
    s.accessibility = &none_;
    s.workspace = &none_;
    s.permissions = &none_;
    s.secureInput = &none_;
    s.process = &process_;
    s.statusBar = &none_;
    s.urlOpener = &urlOpener_;
    s.texts = texts_;
    return s;
}

} // namespace Platform
