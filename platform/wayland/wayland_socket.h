#pragma once

namespace Platform {

// Whether libwayland can place the compositor's socket: WAYLAND_DISPLAY is a path, or
// XDG_RUNTIME_DIR is absolute. Asked first, since libwayland prints an error for a name it
// cannot place, every time it is asked.
bool waylandSocketCanBePlaced();

} // namespace Platform
