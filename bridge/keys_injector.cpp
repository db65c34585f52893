/*
 * Hands the text, poster and clock unchanged to SyntheticEvents::typeText and keeps no state
 * between calls.
 */
#include "bridge/keys_injector.h"

#include "bridge/synthetic_events.h"

namespace Bridge::KeysInjector {

void inject(Platform::EventPoster& poster, Platform::Clock& clock, std::string_view text) {
    SyntheticEvents::typeText(poster, clock, text);
}

} // namespace Bridge::KeysInjector
