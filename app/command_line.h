#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace App {

// What the process was asked to do, after the system's own arguments are filtered out.
struct Invocation {
    std::string command; // "run" when none was given
    std::filesystem::path configURL;
};

// A refusal to start: the message to log; the exit status is 1.
struct ArgumentError {
    std::string message;
};

// `arguments` without the program's own path.
std::variant<Invocation, ArgumentError> parseArguments(std::vector<std::string> arguments);

} // namespace App
