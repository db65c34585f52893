/*
 * Sleeps until times reckoned from the last press; each press needs checksDue, then pressDue, and
 * finish ends the run.
 */
#include "bridge/press_pacing.h"

#include "bridge/synthetic_events.h"

namespace Bridge {

void PressPacing::checksDue() {
    // With a 2 ms pause and checks that took 0.5 ms, this wakes 1.5 ms after the press.
    if (lastPress_)
        clock_.sleepFor(*lastPress_ + SyntheticEvents::keyPressPause - checksTook_ - clock_.now());
    checksBegan_ = clock_.now();
}

void PressPacing::pressDue() {
    checksTook_ = clock_.now() - checksBegan_;
    finish();
    lastPress_ = clock_.now();
}

void PressPacing::finish() {
    if (lastPress_) clock_.sleepFor(*lastPress_ + SyntheticEvents::keyPressPause - clock_.now());
}

} // namespace Bridge
