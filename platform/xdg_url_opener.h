#pragma once

#include "platform/process.h"
#include "platform/url_opener.h"

namespace Platform {

// Opens files and links with xdg-open, the desktop-neutral opener; the URL is one argument,
// never part of a shell command.
class XdgUrlOpener final : public UrlOpener {
public:
    explicit XdgUrlOpener(Process& process) : process_(process) {}
    bool open(const std::string& url) override;

private:
    Process& process_;
};

} // namespace Platform
