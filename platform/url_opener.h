#pragma once

#include <string>

namespace Platform {

// Opens a file or a link in the application the desktop associates with it.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when nothing could be started for it.
    virtual bool open(const std::string& url) = 0;
};

} // namespace Platform
