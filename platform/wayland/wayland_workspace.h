#pragma once

#include "platform/workspace.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace Platform {

class GLibMainLoop;

// The activated window's app id through wlr foreign-toplevel management (for XWayland windows
// the compositor gives their X11 class). The compositor gives no process id. A connection of
// its own, on the main loop.
class WaylandWorkspace final : public Workspace {
public:
    // Null when no compositor answers or it has no foreign-toplevel manager.
    static std::unique_ptr<WaylandWorkspace> open(GLibMainLoop& loop);
    ~WaylandWorkspace() override;

    // Any thread.
    std::optional<RunningApplication> frontmostApplication() override;
    Subscription observeActivations(
        std::function<void(const std::optional<RunningApplication>&)> handler) override;
    // The activated window, as a number of ours that no other window gets; 0 for none. Any
    // thread.
    std::uint64_t activeWindow();

    struct Connection;

private:
    explicit WaylandWorkspace(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

} // namespace Platform
