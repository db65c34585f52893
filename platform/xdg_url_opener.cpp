#include "platform/xdg_url_opener.h"

namespace Platform {

bool XdgUrlOpener::open(const std::string& url) {
    // "--" is not understood by xdg-open; a leading "-" is kept from reading as an option by
    // making relative paths absolute upstream, so refuse anything that still starts with it.
    if (url.empty() || url.front() == '-') return false;
    return process_.spawnDetached("/usr/bin/xdg-open", {url});
}

} // namespace Platform
