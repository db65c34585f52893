#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace Core::ConfigFile {

// Largest accepted size; a file of exactly this size is read.
inline constexpr std::int64_t maxBytes = 1048576;

// Checks the file behind `location` (symbolic links resolved) and the directory holding it,
// then returns the file's UTF-8 text. A refused check throws ConfigError; a file that cannot
// be examined or read, or that is not UTF-8, throws FileReadError.
std::string read(const std::filesystem::path& location, std::uint32_t userID);

// Throws ConfigError unless `attributes` show an item owned by `userID` and not writable by
// group or others. `location` is the item's resolved path, shown abbreviated in messages.
void checkOwnership(const std::filesystem::path& location, const struct stat& attributes,
                    std::uint32_t userID);

// The path with the user's home directory at its start written as "~".
std::string displayPath(const std::filesystem::path& location);

} // namespace Core::ConfigFile
