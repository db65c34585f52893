#pragma once

#include "platform/pasteboard.h"
#include "platform/wayland/wayland_selection.h"

#include <chrono>
#include <memory>

namespace Platform {

class GLibMainLoop;

// A selection (the clipboard, or the primary selection) through wlr data-control (no surface,
// no focus needed): one item holding every
// MIME type the selection's owner offers. What we write is served from memory by us; plain
// text also under the names older applications ask for. The change count grows with every
// selection set by anyone else, and with our own clearContents. Main loop thread only.
class WaylandPasteboard final : public Pasteboard {
public:
    // Each data request is answered or given up on within this.
    static constexpr auto requestLimit = std::chrono::seconds(1);

    // Null when no compositor answers or it has no data-control manager (for the primary
    // selection, one of version 2).
    static std::unique_ptr<WaylandPasteboard>
    open(GLibMainLoop& loop, WaylandSelection which = WaylandSelection::clipboard);
    ~WaylandPasteboard() override;

    std::int64_t changeCount() override;
    std::size_t itemCount() override;
    std::vector<std::string> types(std::size_t item) override;
    std::optional<Bytes> data(std::size_t item, std::string_view type) override;
    std::int64_t clearContents() override;
    bool writeItems(const std::vector<PasteboardItem>& items) override;
    std::optional<std::uint64_t> dataRequestCount() override;

    // What we serve now, served on by a child process of ours once we are gone, until someone
    // else sets that selection. False when we serve nothing or the child did not take over
    // within keeperStartLimit. Call once the main loop has ended.
    bool keepContentsAfterExit();
    static constexpr auto keeperStartLimit = std::chrono::seconds(1);

    struct Connection;

private:
    explicit WaylandPasteboard(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

} // namespace Platform
