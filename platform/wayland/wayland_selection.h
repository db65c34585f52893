#pragma once

namespace Platform {

// Which of a Wayland seat's two selections: the clipboard (Ctrl+V) or the primary selection
// (the text last selected; Shift+Insert or a middle click in terminals).
enum class WaylandSelection { clipboard, primary };

} // namespace Platform
