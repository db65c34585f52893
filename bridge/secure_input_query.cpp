/*
 * Forwards the query to the platform on each call and keeps no state; answerOrFalse supplies the
 * fallback.
 */
#include "bridge/secure_input_query.h"

#include "bridge/answer_or_false.h"

namespace Bridge::SecureInput {

bool isEnabled(Platform::SecureInput& system) {
    return answerOrFalse([&] { return system.isEnabled(); });
}

} // namespace Bridge::SecureInput
