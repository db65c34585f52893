#pragma once

#include "core/config/config.h"

#include <filesystem>

namespace App {

// Where the configuration lives, how it is created when missing and how it is loaded.
// Keeps no cache: every load reads the file again.
class ConfigStore {
public:
    explicit ConfigStore(std::filesystem::path url) : url_(std::move(url)) {}

    const std::filesystem::path& url() const { return url_; }

    // True when it wrote the template; false when anything (even a directory) is already
    // there, which is never read or changed. Throws std::system_error when the directory
    // cannot be made, ConfigError when the file cannot be.
    bool createDefaultIfMissing() const;

    // The checked, decoded configuration; ConfigError on every failure.
    Core::Config load() const;

    // The path as shown to the user, the home directory written "~".
    std::string displayPath() const;

    bool operator==(const ConfigStore&) const = default;

private:
    std::filesystem::path url_;
};

} // namespace App
