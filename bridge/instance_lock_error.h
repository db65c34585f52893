#pragma once

#include <exception>
#include <string>

namespace Bridge {

// The lock file could not be opened. The message is complete and already localised.
class InstanceLockError : public std::exception {
public:
    explicit InstanceLockError(std::string message) : message_(std::move(message)) {}
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

} // namespace Bridge
