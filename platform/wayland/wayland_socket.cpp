/*
 * Reads the environment anew at each call: an absolute WAYLAND_DISPLAY decides alone, otherwise
 * XDG_RUNTIME_DIR must be absolute.
 */
#include "platform/wayland/wayland_socket.h"

#include <cstdlib>

namespace Platform {

bool waylandSocketCanBePlaced() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name && name[0] == '/') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && runtime[0] == '/';
}

} // namespace Platform
