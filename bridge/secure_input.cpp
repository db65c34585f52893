/*
 * Asks the platform afresh on each call; answerOrFalse turns a missing answer into false.
 */
#include "bridge/secure_input.h"

#include "bridge/answer_or_false.h"

namespace MacBridge::SecureInput {

bool isEnabled(Platform::SecureInput& system) {
    return answerOrFalse([&] { return system.isEnabled(); });
}

} // namespace MacBridge::SecureInput
