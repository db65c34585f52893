#pragma once

#include <string>

namespace Core {

// The user's home directory: $HOME, else the password database's entry for the real user;
// empty when neither says.
std::string homeDirectory();

} // namespace Core
