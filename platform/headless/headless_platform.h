#pragma once

#include "platform/desktop.h"
#include "platform/glib/glib_main_loop.h"
#include "platform/headless/headless_services.h"
#include "platform/posix_process.h"
#include "platform/system_clock.h"
#include "platform/xdg_url_opener.h"

#include <utility>

namespace Platform {

// What run mode gets without a display: a real main loop, clock and process, and nothing to
// post to, hear or show. The poll keeps asking, as it would for a missing permission.
class HeadlessPlatform final : public Desktop {
public:
    // `texts`: those of the backend the session wanted, which could not open.
    explicit HeadlessPlatform(DesktopTexts texts) : texts_(std::move(texts)) {}
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    Services services() override;

private:
    GLibMainLoop loop_;
    SystemClock clock_;
    PosixProcess process_;
    HeadlessServices none_;
    XdgUrlOpener urlOpener_{process_};
    DesktopTexts texts_;
};

} // namespace Platform
