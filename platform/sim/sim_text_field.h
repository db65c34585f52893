#pragma once

#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_main_loop.h"
#include "platform/text_field.h"

#include <atomic>
#include <chrono>

namespace Platform {

// The focused field as an input method edits it (text-input-v3 on Wayland), for elements
// that take text so (SimElementSpec::takesDirectText) and are no password fields. A
// replacement shows `latency` after it was asked for; the user's keys wait meanwhile and
// follow it in order.
class SimTextField final : public TextField {
public:
    SimTextField(SimDesktop& desktop, SimMainLoop& loop, SimClock& clock)
        : desktop_(desktop), loop_(loop), clock_(clock) {}

    void setLatency(std::chrono::milliseconds latency) { latency_ = latency; }
    // From now on every replacement changes nothing and answers so.
    void setFailing(bool failing) { failing_ = failing; }
    // From now on every replacement is made, but answered as not seen.
    void setUnconfirmed(bool unconfirmed) { unconfirmed_ = unconfirmed; }
    // Replacements asked for so far.
    int requests() const { return requests_; }

    bool takesText() const override;
    void replace(std::string before, std::string text, Finished finished) override;

private:
    SimDesktop& desktop_;
    SimMainLoop& loop_;
    SimClock& clock_;
    std::atomic<std::chrono::milliseconds> latency_{std::chrono::milliseconds(10)};
    std::atomic<bool> failing_{false};
    std::atomic<bool> unconfirmed_{false};
    std::atomic<int> requests_{0};
};

} // namespace Platform
