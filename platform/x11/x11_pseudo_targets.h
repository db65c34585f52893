#pragma once

#include <algorithm>
#include <iterator>
#include <string_view>

namespace Platform {

// Selection targets that ask the owner to do something or describe the selection itself;
// they are never contents to save or restore.
inline bool isPseudoTarget(std::string_view name) {
    constexpr std::string_view pseudo[] = {"TARGETS",        "TIMESTAMP", "MULTIPLE",
                                           "SAVE_TARGETS",   "DELETE",    "INSERT_SELECTION",
                                           "INSERT_PROPERTY"};
    return std::find(std::begin(pseudo), std::end(pseudo), name) != std::end(pseudo);
}

} // namespace Platform
