#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Core {

// The first problem in a configuration text: its 1-based line and a message already in the
// user's language. Thrown by MiniYAML::parse.
class YAMLError : public std::exception {
public:
    YAMLError(std::int64_t line, std::string message) : line_(line), message_(std::move(message)) {}

    std::int64_t line() const { return line_; }
    const std::string& message() const { return message_; }
    // "Line ⟨line⟩: ⟨message⟩" / "第 ⟨line⟩ 行：⟨message⟩", prefix chosen when asked.
    std::string description() const;
    const char* what() const noexcept override { return message_.c_str(); }

    bool operator==(const YAMLError& other) const {
        return line_ == other.line_ && message_ == other.message_;
    }

private:
    std::int64_t line_;
    std::string message_;
};

} // namespace Core
