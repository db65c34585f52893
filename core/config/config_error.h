#pragma once

#include <exception>
#include <string>

namespace Core {

// Why a configuration was refused: one complete message, already in the user's language,
// naming the place in the file or the file's path. Its text form is the message alone.
class ConfigError : public std::exception {
public:
    explicit ConfigError(std::string message) : message_(std::move(message)) {}

    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    bool operator==(const ConfigError& other) const { return message_ == other.message_; }

private:
    std::string message_;
};

} // namespace Core
