/*
 * Turns a symbol name into a tray picture in two ways: statusIconFor looks up icon theme names,
 * and drawStatusIcon rasterises one of the shapes here into ARGB bytes. A shape is a yes-or-no
 * test of a point on the unit square, so one test serves any size. statusIconFor and shapeFor
 * compare the same strings, so a new symbol needs an entry in both.
 */
#include "platform/status_notifier/status_icons.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Platform {

namespace {

// Shapes on the unit square, y downwards.
using Shape = std::function<bool(double x, double y)>;

bool inRect(double x, double y, double left, double top, double right, double bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

bool keyboard(double x, double y) {
    const bool frame =
        inRect(x, y, 0.05, 0.25, 0.95, 0.78) && !inRect(x, y, 0.12, 0.32, 0.88, 0.71);
    // Four keys 0.09 wide with gaps of 0.06: fmod restarts every 0.15 from x = 0.2, so x = 0.25
    // gives 0.05 and is drawn, while x = 0.31 gives 0.11 and falls in a gap.
    const bool keyRow1 =
        y >= 0.39 && y <= 0.47 && x >= 0.2 && x <= 0.8 && std::fmod(x - 0.2, 0.15) < 0.09;
    const bool keyRow2 = y >= 0.53 && y <= 0.61 && x >= 0.3 && x <= 0.7;
    return frame || keyRow1 || keyRow2;
}

bool lock(double x, double y) {
    const double dx = x - 0.5;
    const double dy = y - 0.42;
    const double r = std::sqrt(dx * dx + dy * dy);
    const bool shackle = y <= 0.45 && r >= 0.17 && r <= 0.26;
    // The legs continue the ring straight down: their edges are the centre 0.5 minus and plus the
    // radii 0.17 and 0.26. They reach 0.5, past the body's top at 0.48, so no slit shows.
    const bool legs =
        y > 0.42 && y <= 0.5 && ((x >= 0.24 && x <= 0.33) || (x >= 0.67 && x <= 0.76));
    const bool body = inRect(x, y, 0.17, 0.48, 0.83, 0.92);
    return shackle || legs || body;
}

bool warning(double x, double y) {
    // Triangle with its apex at the top, an exclamation mark cut out of it.
    const bool triangle = y >= 0.1 && y <= 0.9 && std::abs(x - 0.5) <= (y - 0.1) * 0.55;
    const bool bar = inRect(x, y, 0.45, 0.35, 0.55, 0.65);
    const bool dot = inRect(x, y, 0.45, 0.72, 0.55, 0.81);
    return triangle && !bar && !dot;
}

Shape shapeFor(const std::string& symbol) {
    if (symbol == "keyboard") return keyboard;
    if (symbol == "lock.fill") return lock;
    if (symbol == "exclamationmark.triangle") return warning;
    return {};
}

} // namespace

std::optional<StatusIcon> statusIconFor(const std::string& symbol) {
    if (symbol == "keyboard") return StatusIcon{"input-keyboard", "vantrel-keyboard"};
    if (symbol == "lock.fill") return StatusIcon{"changes-prevent", "vantrel-lock"};
    if (symbol == "exclamationmark.triangle")
        return StatusIcon{"dialog-warning", "vantrel-warning"};
    return std::nullopt;
}

Pixmap drawStatusIcon(const std::string& symbol, int size, bool dimmed) {
    Pixmap pixmap{size, std::vector<std::uint8_t>(static_cast<std::size_t>(size * size) * 4, 0)};
    const Shape shape = shapeFor(symbol);
    if (!shape) return pixmap;
    // Light grey reads on dark and light panels alike; 4×4 samples smooth the edges.
    constexpr int samples = 4;
    const double opacity = dimmed ? 1.0 / 3 : 1.0;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                    covered += shape((px + (sx + 0.5) / samples) / size,
                                     (py + (sy + 0.5) / samples) / size);
            const double alpha = opacity * covered / (samples * samples);
            std::uint8_t* p = &pixmap.argb[static_cast<std::size_t>(py * size + px) * 4];
            // Coverage goes into alpha alone; the grey is not premultiplied. With 8 of 16 samples
            // inside, an undimmed pixel gets 128; a fully covered dimmed one gets 85.
            p[0] = static_cast<std::uint8_t>(std::lround(alpha * 255));
            p[1] = p[2] = p[3] = 0xBE;
        }
    }
    return pixmap;
}

} // namespace Platform
