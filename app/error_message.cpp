/*
 * Picks the text of an exception by its dynamic type: message() for the two known error classes,
 * what() otherwise.
 */
#include "app/error_message.h"

#include "bridge/instance_lock_error.h"
#include "core/config/config_error.h"

namespace App {

std::string errorMessage(const std::exception& error) {
    if (const auto* e = dynamic_cast<const Core::ConfigError*>(&error)) return e->message();
    if (const auto* e = dynamic_cast<const Bridge::InstanceLockError*>(&error)) return e->message();
    return error.what();
}

} // namespace App
