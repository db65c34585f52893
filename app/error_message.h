#pragma once

#include <exception>
#include <string>

namespace App {

// The whole text of an error. what() is a C string and stops at the first NUL, which a
// quoted configuration key can hold; our own errors keep the complete message.
std::string errorMessage(const std::exception& error);

} // namespace App
