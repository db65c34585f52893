#pragma once

#include <stdexcept>
#include <string>

namespace Core {

// The configuration file could not be examined or read (missing, no access, not UTF-8):
// the system's own trouble, not a refused safety check. what() is the system's
// description (strerror), or a localised message of ours for text that is not UTF-8.
class FileReadError : public std::runtime_error {
public:
    FileReadError(int errorNumber, const std::string& description)
        : std::runtime_error(description), errorNumber_(errorNumber) {}

    // The errno value; 0 when the failure was not a system call's.
    int errorNumber() const { return errorNumber_; }

private:
    int errorNumber_;
};

} // namespace Core
