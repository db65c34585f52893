/*
 * Reads and sets one selection of the seat over its own compositor connection. Events build up the
 * state in Connection: an offer is announced, names its types, and then becomes the selection or
 * is dropped. Reads ask the selection's owner for the data through a pipe, or copy it from memory
 * while the source is ours. Writes fill `ours`, offer its types through a new source and wait for
 * the compositor; later requests are served from the same memory. The static listeners all get the
 * Connection as their data pointer, so it has to stay at one address.
 */
#include "platform/wayland/wayland_pasteboard.h"

#include "platform/glib/glib_main_loop.h"
#include "platform/latin1_text.h"
#include "platform/wayland/wayland_client.h"
#include "platform/wayland/wayland_clipboard_keeper.h"
#include "platform/wayland/wayland_dispatch.h"
#include "platform/wayland/wayland_roundtrip.h"
#include "platform/wayland/wayland_transfer.h"

#include <wayland-client.h>
#include <wlr-data-control-unstable-v1-client-protocol.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <string_view>
#include <unistd.h>

namespace Platform {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Plain text also goes by these names among Wayland and X11 applications (STRING in
// Latin-1).
constexpr std::string_view plainTextAliases[] = {"text/plain", "UTF8_STRING", "TEXT", "STRING"};

} // namespace

struct WaylandPasteboard::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    zwlr_data_control_manager_v1* manager = nullptr;
    zwlr_data_control_device_v1* device = nullptr;
    WaylandSelection which = WaylandSelection::clipboard;
    Subscription watch;
    // Set when the compositor ends the data-control device or the connection goes; writing and
    // handing over are refused from then on.
    bool lost = false;

    // Offers announced and their types; the selection is one of them.
    std::map<zwlr_data_control_offer_v1*, std::vector<std::string>> offers;
    // Null while the selection is empty, otherwise a key of `offers`.
    zwlr_data_control_offer_v1* selection = nullptr;
    std::int64_t changes = 0;

    // Null unless we own the selection. The types in `ours` keep the order in which they were
    // offered, which isOurs relies on.
    zwlr_data_control_source_v1* source = nullptr;
    std::vector<std::pair<std::string, Bytes>> ours;
    // The empty selection our own clearContents brings is not somebody else's change.
    bool clearedOwn = false;
    std::uint64_t requests = 0;

    // The watch goes first because it uses the display, and the display last because every proxy
    // belongs to it. The null checks let open give up after any step.
    ~Connection() {
        watch.cancel();
        for (auto& [offer, types] : offers)
            zwlr_data_control_offer_v1_destroy(offer);
        if (source) zwlr_data_control_source_v1_destroy(source);
        if (device) zwlr_data_control_device_v1_destroy(device);
        if (manager) zwlr_data_control_manager_v1_destroy(manager);
        if (seat) wl_seat_destroy(seat);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }

    void forget(zwlr_data_control_offer_v1* offer) {
        if (!offer) return;
        offers.erase(offer);
        zwlr_data_control_offer_v1_destroy(offer);
    }

    // Makes the offer the selection and frees the one before it, unless the same offer is
    // announced again. Counts a change only for somebody else's doing: with `changes` at 5, a
    // foreign offer makes it 6, while our own offer coming back leaves it at 5.
    void takeSelection(zwlr_data_control_offer_v1* offer) {
        const bool wasEmpty = !selection;
        if (selection != offer) forget(selection);
        selection = offer;
        if (!offer) {
            // The exchange stands first so that the flag is used up even when the selection was
            // empty already; otherwise it would hide a later clearing by another application.
            if (!std::exchange(clearedOwn, false) && !wasEmpty) ++changes;
            return;
        }
        if (!isOurs(offer)) ++changes;
    }

    // Our own source announced back: the same types, in the same order, while we have one.
    bool isOurs(zwlr_data_control_offer_v1* offer) const {
        auto it = offers.find(offer);
        // Without a source nothing can be ours, so after clearContents any offer counts as
        // foreign. Comparing sizes first also keeps the loop within both lists.
        if (!source || it == offers.end() || it->second.size() != ours.size()) return false;
        for (std::size_t i = 0; i < ours.size(); ++i)
            if (it->second[i] != ours[i].first) return false;
        return true;
    }

    // An offer for the other selection is not ours to keep.
    void ignore(zwlr_data_control_offer_v1* offer) {
        if (offer && offer != selection) forget(offer);
    }

    void setSelection(zwlr_data_control_source_v1* to) {
        if (which == WaylandSelection::primary)
            zwlr_data_control_device_v1_set_primary_selection(device, to);
        else
            zwlr_data_control_device_v1_set_selection(device, to);
    }

    const std::vector<std::string>* selectionTypes() const {
        if (!selection) return nullptr;
        auto it = offers.find(selection);
        return it == offers.end() ? nullptr : &it->second;
    }

    // Answers one paste, taking over `fd`, which is closed in every case: the reader sees the end
    // of the data from that. A type we do not hold gets no bytes and is not counted. Writing
    // blocks this thread, at most until requestLimit.
    void serve(const char* mimeType, int fd) {
        const std::string_view wanted(mimeType);
        auto it = std::find_if(ours.begin(), ours.end(),
                               [&](const auto& entry) { return entry.first == wanted; });
        if (it != ours.end()) {
            ++requests;
            writeAll(fd, it->second, Clock::now() + requestLimit);
        }
        ::close(fd);
    }
};

namespace {

using Connection = WaylandPasteboard::Connection;

const zwlr_data_control_offer_v1_listener offerListener = {
    [](void* data, zwlr_data_control_offer_v1* offer, const char* mimeType) {
        static_cast<Connection*>(data)->offers[offer].push_back(mimeType);
    },
};

// The entries stand in the protocol's order: new offer, clipboard selection, device finished,
// primary selection. Both selections arrive whichever one we follow, so the other one's offers are
// freed through ignore.
const zwlr_data_control_device_v1_listener deviceListener = {
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        auto& c = *static_cast<Connection*>(data);
        // Makes an empty entry, so that an offer naming no type is still known and gets destroyed.
        c.offers[offer];
        zwlr_data_control_offer_v1_add_listener(offer, &offerListener, &c);
    },
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        auto& c = *static_cast<Connection*>(data);
        c.which == WaylandSelection::clipboard ? c.takeSelection(offer) : c.ignore(offer);
    },
    [](void* data, zwlr_data_control_device_v1*) { static_cast<Connection*>(data)->lost = true; },
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        auto& c = *static_cast<Connection*>(data);
        c.which == WaylandSelection::primary ? c.takeSelection(offer) : c.ignore(offer);
    },
};

const zwlr_data_control_source_v1_listener sourceListener = {
    [](void* data, zwlr_data_control_source_v1*, const char* mimeType, int32_t fd) {
        static_cast<Connection*>(data)->serve(mimeType, fd);
    },
    [](void* data, zwlr_data_control_source_v1* source) {
        auto& c = *static_cast<Connection*>(data);
        // A cancelled source that was already replaced must not wipe the contents of its
        // successor; the proxy itself is destroyed either way.
        if (c.source == source) {
            c.source = nullptr;
            c.ours.clear();
        }
        zwlr_data_control_source_v1_destroy(source);
    },
};

// Takes the first seat and the first manager announced. The manager is bound at no more than
// version 2, the highest used here: an advertised 1 stays 1, a 3 becomes 2.
void bindGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                uint32_t version) {
    auto& c = *static_cast<Connection*>(data);
    const std::string_view global(interface);
    if (!c.seat && global == wl_seat_interface.name)
        c.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!c.manager && global == zwlr_data_control_manager_v1_interface.name)
        c.manager = static_cast<zwlr_data_control_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_data_control_manager_v1_interface, version < 2 ? version : 2));
}

const wl_registry_listener registryListener = {bindGlobal, [](void*, wl_registry*, uint32_t) {}};

} // namespace

std::unique_ptr<WaylandPasteboard> WaylandPasteboard::open(GLibMainLoop& loop,
                                                           WaylandSelection which) {
    auto c = std::make_unique<Connection>();
    c->which = which;
    if (!connectToCompositor(c->display, c->registry, &registryListener, c.get()) || !c->seat ||
        !c->manager)
        return nullptr;
    // Setting the primary selection is a request of the newer manager version; sending it to an
    // older one would be a protocol error that ends the connection.
    if (which == WaylandSelection::primary &&
        zwlr_data_control_manager_v1_get_version(c->manager) <
            ZWLR_DATA_CONTROL_DEVICE_V1_SET_PRIMARY_SELECTION_SINCE_VERSION)
        return nullptr;
    c->device = zwlr_data_control_manager_v1_get_data_device(c->manager, c->seat);
    zwlr_data_control_device_v1_add_listener(c->device, &deviceListener, c.get());
    // The current selection comes at once.
    if (!roundtripWithin(c->display, 1000ms)) return nullptr;
    // The Connection stays where it is when its unique_ptr moves, so this pointer and those given
    // to the listeners remain valid until its destructor cancels the watch.
    Connection* raw = c.get();
    c->watch = watchCompositor(
        loop, c->display, [] {}, [raw] { raw->lost = true; });
    return std::unique_ptr<WaylandPasteboard>(new WaylandPasteboard(std::move(c)));
}

WaylandPasteboard::WaylandPasteboard(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

WaylandPasteboard::~WaylandPasteboard() = default;

// The count as of the events dispatched so far; nothing is fetched here.
std::int64_t WaylandPasteboard::changeCount() {
    return connection_->changes;
}

std::size_t WaylandPasteboard::itemCount() {
    const auto* types = connection_->selectionTypes();
    return types && !types->empty() ? 1 : 0;
}

std::vector<std::string> WaylandPasteboard::types(std::size_t item) {
    const auto* types = connection_->selectionTypes();
    if (item != 0 || !types) return {};
    return *types;
}

// Blocks until the owner has written everything or requestLimit has passed. Only a type the
// current selection names is asked for.
std::optional<Bytes> WaylandPasteboard::data(std::size_t item, std::string_view type) {
    Connection& c = *connection_;
    const auto* types = c.selectionTypes();
    if (item != 0 || !types || std::find(types->begin(), types->end(), type) == types->end())
        return std::nullopt;
    // Ours: the request would come back to this very thread.
    if (c.source) {
        for (const auto& [name, bytes] : c.ours)
            if (name == type) return bytes;
        return std::nullopt;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    // The Wayland library duplicates the descriptor for sending, so our write end is closed right
    // after; left open, it would keep the read from ever meeting the end of the data.
    zwlr_data_control_offer_v1_receive(c.selection, std::string(type).c_str(), ends[1]);
    ::close(ends[1]);
    // The request has to leave before we wait for its answer. EAGAIN means a full socket rather
    // than a lost connection, so the read still goes ahead under its time limit.
    if (wl_display_flush(c.display) < 0 && errno != EAGAIN) {
        ::close(ends[0]);
        return std::nullopt;
    }
    auto bytes = readAll(ends[0], Clock::now() + requestLimit);
    ::close(ends[0]);
    return bytes;
}

// Counts the clearing once, here: from 7 it returns 8, and `clearedOwn` keeps the empty selection
// that follows from making it 9. With a source of ours, destroying it withdraws the contents;
// otherwise the compositor is asked for an empty selection.
std::int64_t WaylandPasteboard::clearContents() {
    Connection& c = *connection_;
    if (c.source) {
        zwlr_data_control_source_v1_destroy(c.source);
        c.source = nullptr;
        c.clearedOwn = true;
    } else if (c.selection) {
        c.setSelection(nullptr);
        c.clearedOwn = true;
    }
    c.ours.clear();
    wl_display_flush(c.display);
    return ++c.changes;
}

// Adds to what `ours` already holds, so callers replacing the contents call clearContents first.
bool WaylandPasteboard::writeItems(const std::vector<PasteboardItem>& items) {
    Connection& c = *connection_;
    if (c.lost) return false;
    const auto find = [&](std::string_view type) {
        return std::find_if(c.ours.begin(), c.ours.end(),
                            [&](const auto& entry) { return entry.first == type; });
    };
    const auto named = [&](std::string_view type) { return find(type) != c.ours.end(); };
    // One item holds them all; a type named twice keeps its first data.
    for (const PasteboardItem& item : items)
        for (const auto& [type, bytes] : item.representations)
            if (!named(type)) c.ours.emplace_back(type, bytes);
    if (c.ours.empty()) return false;
    const auto plain = find(plainTextType);
    // Plain text alone gets the other names; contents that name their text themselves (a
    // user's clipboard put back) are offered as they were.
    if (plain != c.ours.end() &&
        std::none_of(std::begin(plainTextAliases), std::end(plainTextAliases), named)) {
        // Copied, because emplace_back may reallocate `ours` and leave `plain` dangling. A single
        // plain entry grows to five, or to four when the text has no Latin-1 form.
        const Bytes text = plain->second;
        for (std::string_view alias : plainTextAliases) {
            if (alias != "STRING")
                c.ours.emplace_back(std::string(alias), text);
            else if (auto bytes = latin1FromUtf8(text))
                c.ours.emplace_back(std::string(alias), std::move(*bytes));
        }
    }
    // The listener is attached before the source becomes the selection, so no request or
    // cancellation is missed.
    if (c.source) zwlr_data_control_source_v1_destroy(c.source);
    c.source = zwlr_data_control_manager_v1_create_data_source(c.manager);
    zwlr_data_control_source_v1_add_listener(c.source, &sourceListener, &c);
    for (const auto& [type, bytes] : c.ours)
        zwlr_data_control_source_v1_offer(c.source, type.c_str());
    c.setSelection(c.source);
    // In place before the caller pastes.
    const bool answered = roundtripWithin(c.display, 1000ms);
    // The empty selection may never have been announced between clearing and writing; a flag left
    // set would swallow the next real one.
    c.clearedOwn = false;
    // The source is null here if another application took the selection during the roundtrip and
    // ours was cancelled.
    return answered && c.source != nullptr;
}

bool WaylandPasteboard::keepContentsAfterExit() {
    Connection& c = *connection_;
    dispatchWaylandEvents(c.display); // a copy made meanwhile cancels our source
    if (c.lost || !c.source || c.ours.empty()) return false;
    return WaylandClipboardKeeper::spawn(c.ours, keeperStartLimit, c.which);
}

// Counts requests for types we held, from when the pasteboard was opened; writing anew does not
// reset it.
std::optional<std::uint64_t> WaylandPasteboard::dataRequestCount() {
    return connection_->requests;
}

} // namespace Platform
