#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// The tray's three pictures, under the names an icon theme has for them, with a drawing of
// our own for panels whose theme lacks the name (or when the picture must look dimmed).
struct StatusIcon {
    std::string themedName;
    std::string ownName; // in the hicolor theme, installed with the program
};

// Null for a symbol we have no picture for.
std::optional<StatusIcon> statusIconFor(const std::string& symbol);

// A square ARGB32 picture, each pixel's bytes in network order (A, R, G, B), as the
// StatusNotifierItem pixmaps carry them.
struct Pixmap {
    int size = 0;
    std::vector<std::uint8_t> argb;
};

// Our drawing of the symbol at `size` pixels; dimmed ones at a third of the opacity.
Pixmap drawStatusIcon(const std::string& symbol, int size, bool dimmed);

} // namespace Platform
