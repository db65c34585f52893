/*
 * Wires the simulated parts together and hands out pointers to them as Services, with the one
 * desktop filling seven of the slots. The parts are members here, so this object must outlive
 * those pointers.
 */
#include "platform/sim/sim_platform.h"

namespace Platform {

// Members are built in the header's order, so each part comes after those it refers to.
SimPlatform::SimPlatform()
    : loop(clock), pasteboard(loop), desktop(loop, clock, pasteboard), user(desktop, pasteboard),
      textField(desktop, loop, clock) {}

Services SimPlatform::services() {
    Services s;
    s.mainLoop = &loop;
    s.clock = &clock;
    s.eventPoster = &desktop;
    s.eventTaps = &desktop;
    s.inputSources = &desktop;
    s.pasteboard = &pasteboard;
    s.accessibility = &desktop;
    s.workspace = &desktop;
    s.permissions = &desktop;
    s.secureInput = &desktop;
    s.process = &process;
    s.statusBar = &statusBar;
    s.urlOpener = &urlOpener;
    s.textField = &textField;
    return s;
}

} // namespace Platform
