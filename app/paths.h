#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace App {

// $HOME, else the password database's entry for the real user.
std::string homeDirectory();

// "~" or "~/..." at the start becomes the home directory; a relative result is taken from
// the current working directory.
std::filesystem::path configLocation(std::string_view argument);

// ~/.config/vantrel/config.yaml
std::filesystem::path defaultConfigLocation();

} // namespace App
