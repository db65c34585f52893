#pragma once

#include "platform/desktop.h"
#include "platform/services.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_main_loop.h"
#include "platform/sim/sim_pasteboard.h"
#include "platform/sim/sim_process.h"
#include "platform/sim/sim_status_bar.h"
#include "platform/sim/sim_text_field.h"
#include "platform/sim/sim_user.h"

namespace Platform {

// The whole simulated desktop, built on the thread that will be its main thread.
class SimPlatform final : public Desktop {
public:
    SimPlatform();

    SimClock clock;
    SimMainLoop loop;
    SimPasteboard pasteboard;
    SimDesktop desktop;
    SimProcess process;
    SimUser user;
    SimStatusBar statusBar;
    SimUrlOpener urlOpener;
    SimTextField textField;

    Services services() override;
};

} // namespace Platform
