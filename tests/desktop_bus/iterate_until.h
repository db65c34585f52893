#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>

namespace DesktopBusTest {

// Runs the default GLib context until `done` holds or `limit` passes; the result is `done()`.
inline bool iterateUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
        g_main_context_iteration(nullptr, FALSE);
    return done();
}

} // namespace DesktopBusTest
