/*
 * Puts each permission question to the platform in a lambda given to answerOrFalse and returns its
 * result as is; nothing is cached, so a later call asks again.
 */
#include "bridge/permission_queries.h"

#include "bridge/answer_or_false.h"

namespace Bridge::Permissions {

bool accessibilityGranted(Platform::Permissions& system, bool prompt) {
    return answerOrFalse([&] { return system.accessibilityGranted(prompt); });
}

bool inputMonitoringGranted(Platform::Permissions& system) {
    return answerOrFalse([&] { return system.inputMonitoringGranted(); });
}

bool requestInputMonitoring(Platform::Permissions& system) {
    return answerOrFalse([&] { return system.requestInputMonitoring(); });
}

} // namespace Bridge::Permissions
