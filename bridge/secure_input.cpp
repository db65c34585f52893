#include "bridge/secure_input.h"

namespace MacBridge::SecureInput {

bool isEnabled(Platform::SecureInput& system) {
    try {
        return system.isEnabled();
    } catch (...) {
        return false;
    }
}

} // namespace MacBridge::SecureInput
