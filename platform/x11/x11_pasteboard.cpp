/*
 * Speaks both sides of the X11 selection protocol over one connection: it fetches targets from a
 * foreign owner, and answers requests while its own window owns the selection. Events enter
 * through pump from the main loop, or through waitFor while a call blocks; what a wait does not
 * want still goes to handle, so requests are served meanwhile. Writing takes two steps in order:
 * clearContents takes ownership and empties served_, then writeItems fills it. Reads leave each
 * target's type and format behind, and writeItems reattaches them when the same bytes come back.
 * Snapshots read on another connection and thread, and pass their findings on under
 * snapshotMutex_.
 */
#include "platform/x11/x11_pasteboard.h"

#include "platform/glib/glib_main_loop.h"
#include "platform/latin1_text.h"
#include "platform/x11/x11_clipboard_keeper.h"
#include "platform/x11/x11_clipboard_reader.h"
#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_property.h"
#include "platform/x11/x11_pseudo_targets.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <algorithm>
#include <cstring>
#include <poll.h>

namespace Platform {

namespace {

// If the caller supplies one of these, writeItems adds no text targets of its own, so a saved set
// goes back without extras.
constexpr std::string_view nativeTextTargets[] = {"UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT"};

} // namespace

std::unique_ptr<X11Pasteboard> X11Pasteboard::open(GLibMainLoop& loop, std::string selection) {
    X11Errors::install();
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    int eventBase = 0, errorBase = 0;
    // XFIXES is required because the change count relies on its owner notifications. The server
    // assigns extension event numbers at run time, so handle needs eventBase to recognise them. No
    // object owns the display yet, hence the explicit close on failure.
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<X11Pasteboard>(
        new X11Pasteboard(loop, display, eventBase, std::move(selection)));
}

X11Pasteboard::X11Pasteboard(GLibMainLoop& loop, Display* display, int fixesEventBase,
                             std::string selection)
    : loop_(loop), display_(display), fixesEventBase_(fixesEventBase),
      selection_(std::move(selection)), displayName_(DisplayString(display)) {
    // Nothing else here writes lost_: its address is handed out once, before the first request,
    // and the loops and Xlib calls below test it before touching the connection.
    X11Errors::survive(display_, "pasteboard", &lost_);
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    // Without property events on our own window, neither the INCR chunks convert waits for nor the
    // timestamp serverTime reads would ever be noticed.
    XSelectInput(display_, window_, PropertyChangeMask);
    XFixesSelectSelectionInput(display_, window_, atom(selection_),
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    // Zero means the server has no big requests, so the ordinary limit applies. Both limits count
    // 4-byte units: 65535 units are 262140 bytes, less 64 leaves 262076, already a multiple of 4
    // and just under largestChunk, so it becomes chunk_.
    long maxRequest = XExtendedMaxRequestSize(display_);
    if (maxRequest == 0) maxRequest = XMaxRequestSize(display_);
    // Room for the request header; a multiple of 4 keeps format-32 items whole.
    const std::size_t fits = (static_cast<std::size_t>(maxRequest) * 4 - 64) & ~std::size_t{3};
    chunk_ = std::min(largestChunk, fits);
    XSync(display_, False);
    // Watching the socket is not enough: Xlib may have read events into its own queue while
    // waiting for some reply, and the socket then looks idle though work is pending. The XPending
    // check covers that case.
    watch_ = loop_.watchConnection(
        ConnectionNumber(display_), [this] { return !lost_ && XPending(display_) > 0; },
        [this] { pump(); });
}

X11Pasteboard::~X11Pasteboard() {
    // Must come first, since it needs the window, the connection and served_, and can block for up
    // to handOverTimeout. Serving the manager may also start sweep_, so the timers are cancelled
    // afterwards, and both before the display they use is closed.
    handOverToClipboardManager();
    watch_.cancel();
    sweep_.cancel();
    if (!lost_) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

// Each name costs a round trip to the server once; later lookups come from atoms_. None is not
// cached, and it is the answer for an unknown name after the connection is lost, so callers that
// store the result check for it.
unsigned long X11Pasteboard::atom(std::string_view name) {
    auto it = atoms_.find(name);
    if (it != atoms_.end()) return it->second;
    const std::string key(name);
    const Atom value = lost_ ? None : XInternAtom(display_, key.c_str(), False);
    if (value != None) atoms_.emplace(key, value);
    return value;
}

// Searches the cache backwards before asking the server, and stores a new answer so that atom
// finds it too. An empty string means the name could not be had; types skips such entries.
std::string X11Pasteboard::atomName(unsigned long value) {
    for (const auto& [name, known] : atoms_)
        if (known == value) return name;
    std::string out;
    if (lost_) return out;
    if (char* name = XGetAtomName(display_, value)) {
        out = name;
        XFree(name);
        atoms_.emplace(out, value);
    }
    return out;
}

void X11Pasteboard::pump() {
    if (lost_) {
        watch_.cancel();
        return;
    }
    // Drains the whole queue and rechecks lost_ each turn, because handling an event can itself
    // talk to the server. Calls such as changeCount and clearContents pump first so that they
    // judge ownership by the latest events.
    while (!lost_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        handle(event);
    }
}

void X11Pasteboard::handle(XEvent& event) {
    if (event.type == fixesEventBase_ + XFixesSelectionNotify) {
        // Our own takeover is left out because clearContents has already counted it. When another
        // client takes the selection from us, both this event and SelectionClear raise the count,
        // so it tells that something changed, not how many times.
        const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        // Somebody else owns it now, or its owner went away.
        if (notify.selection == atom(selection_) && notify.owner != window_) ++changeCount_;
        return;
    }
    switch (event.type) {
    case SelectionClear:
        // A clear from before our latest ownership concerns contents already replaced.
        if (event.xselectionclear.selection == atom(selection_) && owned_ &&
            event.xselectionclear.time >= ownedSince_) {
            owned_ = false;
            served_.clear();
            earlier_.reset();
            // Nobody restores over a newer copy: what the last save read can go.
            saved_.clear();
            {
                // snapshot fills this map from another thread, so even clearing it needs the lock.
                std::lock_guard lock(snapshotMutex_);
                snapshotTargets_.clear();
            }
            ++changeCount_;
        }
        break;
    case SelectionRequest:
        serve(event);
        break;
    case PropertyNotify:
        // A delete on a requestor's window means it has consumed the last chunk and wants the
        // next. Deletes on our own window come from our own reads and are not transfers to
        // continue.
        if (event.xproperty.state == PropertyDelete && event.xproperty.window != window_)
            continueTransfer(event.xproperty.window, event.xproperty.atom);
        break;
    default:
        break;
    }
}

// Unwanted events are handled, not dropped, so ownership, served_ and changeCount_ may differ
// after a wait; callers must recheck them. The deadline is fixed on entry, so a stream of
// unrelated events cannot stretch it. Returns false on timeout or a lost connection, and out is
// then untouched.
bool X11Pasteboard::waitFor(const std::function<bool(const XEvent&)>& wanted, XEvent& out,
                            std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        while (!lost_ && XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (wanted(event)) {
                out = event;
                return true;
            }
            handle(event);
        }
        if (lost_) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        // The cast above rounds down, so one millisecond is added: with 3.7 ms left, poll gets 4
        // and does not wake early. Its result needs no check, as the loop looks at the queue and
        // the clock again either way.
        poll(&fd, 1, static_cast<int>(left.count()) + 1);
    }
}

// Nothing is returned when the property does not exist, while an existing but empty one gives
// empty data. convert depends on that difference, because an empty chunk ends an INCR transfer.
std::optional<X11Pasteboard::Fetched> X11Pasteboard::readProperty(bool remove) {
    const Atom property = atom("VANTREL_SELECTION");
    Fetched out;
    long offset = 0;
    for (;;) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window_, property, offset, 1 << 20, False, AnyPropertyType,
                               &type, &format, &count, &after, &data) != Success ||
            type == None) {
            if (data) XFree(data);
            return std::nullopt;
        }
        out.type = type;
        out.format = format;
        std::size_t read = 0;
        if (format == 32) {
            // Xlib hands format-32 items as longs, whatever their size on the wire.
            const auto* items = reinterpret_cast<const long*>(data);
            for (unsigned long i = 0; i < count; ++i) {
                // On a 64-bit build three items fill 24 bytes in Xlib's buffer and become 12 bytes
                // here, which is the layout the rest of the class keeps for format 32.
                const auto value = static_cast<std::uint32_t>(items[i]);
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
                out.data.insert(out.data.end(), bytes, bytes + 4);
            }
            read = count * 4;
        } else {
            read = count * static_cast<std::size_t>(format / 8);
            out.data.insert(out.data.end(), data, data + read);
        }
        XFree(data);
        if (after == 0 || read == 0) break;
        // Offsets count 4-byte units, and one call returns at most 4 MiB. A property of 10 MiB is
        // therefore read at offsets 0, 1048576 and 2097152.
        offset += static_cast<long>(read / 4);
    }
    // Deleted only after the last piece is read: during INCR the deletion tells the owner to
    // overwrite the property with its next chunk.
    if (remove) XDeleteProperty(display_, window_, property);
    return out;
}

std::optional<X11Pasteboard::Fetched> X11Pasteboard::convert(unsigned long selection,
                                                             unsigned long target) {
    if (lost_) return std::nullopt;
    const Atom property = atom("VANTREL_SELECTION");
    // All conversions share this property, so a leftover from one that timed out must go before
    // the next starts. For the same reason two conversions must not overlap.
    XDeleteProperty(display_, window_, property);
    XConvertSelection(display_, selection, target, property, window_, CurrentTime);
    XFlush(display_);
    XEvent event;
    const bool answered = waitFor(
        [&](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.requestor == window_ &&
                   e.xselection.selection == selection && e.xselection.target == target;
        },
        event, requestTimeout);
    if (!answered || event.xselection.property == None) return std::nullopt;
    auto first = readProperty(false);
    if (!first) return std::nullopt;
    if (first->type != atom("INCR")) {
        XDeleteProperty(display_, window_, property);
        return first;
    }
    // INCR: deleting the announcement asks for the first chunk; an empty chunk ends it.
    Fetched all;
    XDeleteProperty(display_, window_, property);
    XFlush(display_);
    for (;;) {
        // The time limit applies to each chunk, so a large transfer may last far longer in total
        // as long as the owner keeps going. The announcement's own new-value event precedes
        // SelectionNotify and was used up by the first wait, so it is not mistaken for a chunk.
        if (!waitFor(
                [&](const XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.window == window_ &&
                           e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
                },
                event, requestTimeout))
            return std::nullopt;
        auto chunk = readProperty(true);
        XFlush(display_);
        if (!chunk) return std::nullopt;
        if (chunk->data.empty()) break;
        all.type = chunk->type;
        all.format = chunk->format;
        all.data.insert(all.data.end(), chunk->data.begin(), chunk->data.end());
    }
    return all;
}

// Ownership needs a real server time instead of CurrentTime, because TIMESTAMP reports it and
// serve compares request times with it.
std::optional<unsigned long> X11Pasteboard::serverTime() {
    // A zero-length append changes nothing but reports the server's time.
    const Atom property = atom("VANTREL_TIME");
    XChangeProperty(display_, window_, property, property, 8, PropModeAppend, nullptr, 0);
    XFlush(display_);
    XEvent event;
    if (!waitFor(
            [&](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.window == window_ &&
                       e.xproperty.atom == property;
            },
            event, requestTimeout))
        return std::nullopt;
    return event.xproperty.time;
}

std::int64_t X11Pasteboard::changeCount() {
    pump();
    return changeCount_;
}

std::size_t X11Pasteboard::itemCount() {
    pump();
    // Between clearContents and writeItems we own the selection but offer nothing, which counts as
    // zero items. A foreign owner counts as one without being asked what it offers.
    if (owned_) return served_.empty() ? 0 : 1;
    if (lost_) return 0;
    return XGetSelectionOwner(display_, atom(selection_)) == None ? 0 : 1;
}

std::vector<std::string> X11Pasteboard::types(std::size_t item) {
    pump();
    std::vector<std::string> out;
    if (item != 0) return out;
    if (owned_) {
        saved_.clear(); // a new save begins
        for (const auto& target : served_)
            out.push_back(atomName(target.atom));
        return out;
    }
    // The list stays valid while the change count stands still. A hit returns without clearing
    // saved_, so repeated listing does not forget data already read.
    if (typesCache_ && typesCacheCount_ == changeCount_) return *typesCache_;
    // A new save begins: forget what the previous one read.
    saved_.clear();
    auto targets = convert(atom(selection_), atom("TARGETS"));
    if (targets && targets->format == 32) {
        for (std::size_t i = 0; i + 4 <= targets->data.size(); i += 4) {
            std::uint32_t value = 0;
            std::memcpy(&value, targets->data.data() + i, 4);
            auto name = atomName(value);
            if (name.empty() || isPseudoTarget(name)) continue;
            if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
        }
    }
    typesCache_ = out;
    typesCacheCount_ = changeCount_;
    return out;
}

std::optional<Bytes> X11Pasteboard::data(std::size_t item, std::string_view type) {
    pump();
    if (item != 0) return std::nullopt;
    if (owned_) {
        auto* target = find(served_, atom(type));
        if (!target) return std::nullopt;
        // Remembered like a foreign owner's data, so writing it back keeps type and format.
        saved_[std::string(type)] = *target;
        return *target->data;
    }
    if (isPseudoTarget(type)) return std::nullopt;
    const Atom target = atom(type);
    auto fetched = convert(atom(selection_), target);
    if (!fetched) return std::nullopt;
    // The type and format are the owner's answer and may differ from the target asked for: TEXT,
    // for example, can come back as COMPOUND_TEXT. The bytes are copied here because the original
    // is moved out to the caller below.
    saved_[std::string(type)] = Target{target, fetched->type, fetched->format,
                                       std::make_shared<const Bytes>(fetched->data)};
    return std::move(fetched->data);
}

std::int64_t X11Pasteboard::clearContents() {
    pump();
    std::vector<Target> before = std::move(served_);
    served_.clear();
    earlier_.reset();
    typesCache_.reset();
    ++changeCount_;
    if (lost_) return changeCount_;
    auto time = serverTime();
    if (!time) {
        owned_ = false;
        return changeCount_;
    }
    // owned_ is tested after the wait for the time, since a SelectionClear may have arrived during
    // it. If the old contents were taken at 1000 and the new time is 5000, a request stamped 4200
    // gets the old ones and one stamped 5000 the new.
    if (owned_ && !before.empty()) earlier_ = Earlier{ownedSince_, *time, std::move(before)};
    XSetSelectionOwner(display_, atom(selection_), window_, *time);
    // XSetSelectionOwner returns no verdict, and the server ignores it when the time is older than
    // the last ownership change. Asking who owns the selection is how success is known.
    owned_ = XGetSelectionOwner(display_, atom(selection_)) == window_;
    ownedSince_ = *time;
    return changeCount_;
}

// Needs ownership from clearContents and an empty served_. All items are flattened into one set of
// targets, because a selection holds one item; when a name occurs twice the first wins. False
// means nothing is on offer.
bool X11Pasteboard::writeItems(const std::vector<PasteboardItem>& items) {
    pump();
    if (!owned_ || lost_) return false;
    std::vector<std::string> names;
    for (const auto& item : items) {
        for (const auto& [name, bytes] : item.representations) {
            if (isPseudoTarget(name) || name.empty()) continue;
            if (std::find(names.begin(), names.end(), name) != names.end()) continue;
            const Atom target = atom(name);
            if (target == None) continue;
            names.push_back(name);
            auto saved = saved_.find(name);
            // The saved type and format describe exactly the bytes that were read, so they are
            // reused only for an identical value. Changed data falls through to the snapshot
            // lookup, and finally to format 8 with the target as its own type.
            if (saved != saved_.end() && *saved->second.data == bytes) {
                served_.push_back(saved->second);
            } else if (auto read = fromSnapshot(target, name, bytes)) {
                served_.push_back(std::move(*read));
            } else {
                served_.push_back(Target{target, target, 8, std::make_shared<const Bytes>(bytes)});
            }
        }
    }
    // Plain text alone: offer it under the names X clients ask for.
    auto plain = std::find(names.begin(), names.end(), plainTextType);
    const bool native = std::any_of(names.begin(), names.end(), [](const std::string& n) {
        return std::find(std::begin(nativeTextTargets), std::end(nativeTextTargets), n) !=
               std::end(nativeTextTargets);
    });
    if (plain != names.end() && !native) {
        // names and served_ grow together in the loop, one entry each, so an index into one fits
        // the other provided served_ started empty. UTF8_STRING then shares these bytes instead of
        // copying them.
        auto text = served_[static_cast<std::size_t>(plain - names.begin())].data;
        served_.push_back(Target{atom("UTF8_STRING"), atom("UTF8_STRING"), 8, text});
        // STRING means Latin-1 by X convention, so it is offered only when the text converts.
        if (auto bytes = latin1FromUtf8(*text))
            served_.push_back(
                Target{XA_STRING, XA_STRING, 8, std::make_shared<const Bytes>(std::move(*bytes))});
    }
    return !served_.empty();
}

namespace {

std::size_t hashOf(const Bytes& bytes) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace

PasteboardSnapshot X11Pasteboard::snapshot(const SnapshotLimits& limits) {
    // Held for the whole read, which may be slow, so it must never be taken on the main thread's
    // paths. snapshotMutex_ is taken only to swap in the result, which keeps writeItems and handle
    // from waiting on a slow owner.
    std::lock_guard readerLock(readerMutex_);
    if (!reader_ || reader_->spent()) {
        reader_.reset();
        reader_ = X11ClipboardReader::open(displayName_, selection_);
    }
    if (!reader_) return {{}, SnapshotFailure::timedOut};
    auto read = reader_->read(limits);
    PasteboardSnapshot out;
    out.failure = read.failure;
    if (out.failure) return out;
    std::map<std::string, SnapshotTarget, std::less<>> targets;
    PasteboardItem item;
    for (auto& target : read.targets) {
        // Size and hash are taken before the data is moved into the item below. A failed read
        // returns earlier and leaves the previous map in place.
        targets[target.name] =
            SnapshotTarget{target.type, target.format, target.data.size(), hashOf(target.data)};
        item.representations.emplace_back(std::move(target.name), std::move(target.data));
    }
    if (!item.representations.empty()) out.items.push_back(std::move(item));
    std::lock_guard lock(snapshotMutex_);
    snapshotTargets_ = std::move(targets);
    return out;
}

std::optional<X11Pasteboard::Target>
X11Pasteboard::fromSnapshot(unsigned long value, const std::string& name, const Bytes& bytes) {
    std::lock_guard lock(snapshotMutex_);
    // The size comparison comes first, so the hash is computed only for bytes of the right length.
    // On a mismatch the caller offers the data as plain format 8.
    auto it = snapshotTargets_.find(name);
    if (it == snapshotTargets_.end() || it->second.size != bytes.size() ||
        it->second.hash != hashOf(bytes))
        return std::nullopt;
    return Target{value, it->second.type, it->second.format, std::make_shared<const Bytes>(bytes)};
}

std::optional<std::uint64_t> X11Pasteboard::dataRequestCount() {
    pump();
    return requests_;
}

const X11Pasteboard::Target* X11Pasteboard::find(const std::vector<Target>& contents,
                                                 unsigned long value) {
    for (const auto& target : contents)
        if (target.atom == value) return &target;
    return nullptr;
}

namespace {

// Server times are 32-bit milliseconds that wrap.
bool within(unsigned long time, unsigned long since, unsigned long until) {
    // The differences are taken in 32 bits and read as signed, so the order survives a wrap. With
    // since 4294967000, until 500 and time 100 they are 396 and -400, so the time lies within.
    // This works for spans under 2^31 ms, about 24 days. since is included, until is not.
    const auto t = static_cast<std::uint32_t>(time);
    return static_cast<std::int32_t>(t - static_cast<std::uint32_t>(since)) >= 0 &&
           static_cast<std::int32_t>(t - static_cast<std::uint32_t>(until)) < 0;
}

} // namespace

// Every request gets a SelectionNotify, refusals included, so the requestor is not left waiting;
// property stays None unless something was served.
void X11Pasteboard::serve(const XEvent& event) {
    const auto& request = event.xselectionrequest;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display_;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Old clients may send no property, and by convention the target's name then serves as one.
    const Atom property = request.property == None ? request.target : request.property;
    // A request stamped inside our ownership before this one gets what we served then: an
    // application busy past our restore still pastes what its shortcut meant. Older times
    // get what we own now: toolkits send the last time they saw (Tk does), and the server
    // only routes requests for what we own now.
    const bool ours = owned_ && request.selection == atom(selection_) && request.owner == window_;
    const bool earlier = earlier_ && request.time != CurrentTime &&
                         within(request.time, earlier_->since, earlier_->until);
    const std::vector<Target>& contents = earlier ? earlier_->targets : served_;
    const unsigned long since = earlier ? earlier_->since : ownedSince_;
    if (ours) {
        bool done = false;
        if (request.target == atom("MULTIPLE")) {
            // Pairs of (target, property) on the requestor; a failed pair's target becomes None.
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display_, request.requestor, property, 0, 1 << 16, False,
                                   AnyPropertyType, &type, &format, &count, &after,
                                   &data) == Success &&
                format == 32) {
                auto* pairs = reinterpret_cast<long*>(data);
                // Xlib gives the list as longs, which are edited in place and written back with
                // the type they had. Four atoms make pairs at 0 and 2, and an odd one at the end
                // is ignored. The request as a whole succeeds even if single pairs fail.
                for (unsigned long i = 0; i + 1 < count; i += 2)
                    if (!serveOne(request.requestor, static_cast<Atom>(pairs[i]),
                                  static_cast<Atom>(pairs[i + 1]), contents, since))
                        pairs[i] = None;
                XChangeProperty(display_, request.requestor, property, type, 32, PropModeReplace,
                                data, static_cast<int>(count));
                done = true;
            }
            if (data) XFree(data);
        } else {
            done = serveOne(request.requestor, request.target, property, contents, since);
        }
        if (done) reply.property = property;
    }
    // Sent after the property is written, because the requestor reads it as soon as this event
    // arrives.
    XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display_);
}

bool X11Pasteboard::serveOne(unsigned long requestor, unsigned long target, unsigned long property,
                             const std::vector<Target>& contents, unsigned long since) {
    if (target == atom("TARGETS")) {
        // Format-32 data must be passed to Xlib as an array of long, whatever the width of long.
        std::vector<long> list = {static_cast<long>(atom("TARGETS")),
                                  static_cast<long>(atom("TIMESTAMP")),
                                  static_cast<long>(atom("MULTIPLE"))};
        for (const auto& t : contents)
            list.push_back(static_cast<long>(t.atom));
        XChangeProperty(display_, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(list.data()),
                        static_cast<int>(list.size()));
        return true;
    }
    if (target == atom("TIMESTAMP")) {
        long time = static_cast<long>(since);
        XChangeProperty(display_, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&time), 1);
        return true;
    }
    const Target* found = find(contents, target);
    if (!found) return false;
    // Only requests for actual contents are counted; TARGETS and TIMESTAMP have returned by now.
    ++requests_;
    if (found->data->size() > chunk_) {
        // INCR: announce, then one chunk each time the requestor deletes the property.
        XSelectInput(display_, requestor, PropertyChangeMask);
        long size = static_cast<long>(found->data->size());
        XChangeProperty(display_, requestor, property, atom("INCR"), 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&size), 1);
        // The target is copied with its shared pointer to the data, so a transfer under way keeps
        // its bytes even when served_ is cleared or replaced.
        outgoing_.push_back(Outgoing{requestor, property, *found, 0,
                                     std::chrono::steady_clock::now() + requestTimeout});
        // One timer serves all transfers. It fires every 500 ms against a limit of 1000 ms, so a
        // stalled transfer goes after roughly 1 to 1.5 seconds.
        if (!sweep_.isActive())
            sweep_ = loop_.addRepeatingTimer(requestTimeout / 2, [this] { expireTransfers(); });
        return true;
    }
    putProperty(requestor, property, *found, 0, found->data->size());
    return true;
}

void X11Pasteboard::putProperty(unsigned long window, unsigned long property, const Target& target,
                                std::size_t offset, std::size_t length) {
    writeX11Property(display_, window, property, target.type, target.format,
                     target.data->data() + offset, length);
}

void X11Pasteboard::continueTransfer(unsigned long window, unsigned long property) {
    auto it = std::find_if(outgoing_.begin(), outgoing_.end(), [&](const Outgoing& o) {
        return o.requestor == window && o.property == property;
    });
    // Deletions of properties that carry no INCR transfer, such as small replies being consumed,
    // end here.
    if (it == outgoing_.end()) return;
    const std::size_t size = it->target.data->size();
    // With a chunk_ of 262144, 600000 bytes go out as 262144, 262144 and 75712. The next deletion
    // finds nothing left and gets a property of length 0, which tells the requestor the data is
    // complete.
    const std::size_t length = std::min(chunk_, size - it->offset);
    putProperty(window, property, it->target, it->offset, length);
    XFlush(display_);
    if (length == 0) {
        outgoing_.erase(it);
        // One window can have several transfers, for instance after MULTIPLE, so its events are
        // given up only when the last has ended.
        const bool more = std::any_of(outgoing_.begin(), outgoing_.end(),
                                      [&](const Outgoing& o) { return o.requestor == window; });
        if (!more) XSelectInput(display_, window, NoEventMask);
        return;
    }
    it->offset += length;
    it->deadline = std::chrono::steady_clock::now() + requestTimeout;
}

void X11Pasteboard::expireTransfers() {
    const auto now = std::chrono::steady_clock::now();
    // A requestor that stopped reading (it crashed) must not keep us serving forever.
    std::erase_if(outgoing_, [&](const Outgoing& o) { return o.deadline < now; });
    // Cancelling also makes isActive false, so the next large transfer starts the timer again.
    if (outgoing_.empty()) sweep_.cancel();
}

// The server gives each connection its own range of resource ids, so the base tells this
// connection's windows from those of others.
std::uint32_t X11Pasteboard::resourceIdBase() const {
    return xcb_get_setup(XGetXCBConnection(display_))->resource_id_base;
}

bool X11Pasteboard::handOverToClipboardManager() {
    pump();
    // Clipboard managers keep CLIPBOARD only.
    if (!owned_ || served_.empty() || lost_ || selection_ != "CLIPBOARD") return false;
    const Atom manager = atom("CLIPBOARD_MANAGER");
    // Without a manager nobody would answer, so this returns at once instead of waiting out
    // handOverTimeout.
    if (XGetSelectionOwner(display_, manager) == None) return false;
    const Atom property = atom("VANTREL_SAVE_TARGETS");
    std::vector<long> list;
    for (const auto& target : served_)
        list.push_back(static_cast<long>(target.atom));
    // The list of targets must be on our window before the request goes out, as the manager reads
    // it from the property named there.
    XChangeProperty(display_, window_, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
    XConvertSelection(display_, manager, atom("SAVE_TARGETS"), property, window_, CurrentTime);
    XFlush(display_);
    // The manager fetches the targets meanwhile; waiting serves its requests.
    XEvent event;
    const bool answered = waitFor(
        [&](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.selection == manager &&
                   e.xselection.requestor == window_;
        },
        event, handOverTimeout);
    // An answer with property None is a refusal, so the contents still depend on us.
    return answered && event.xselection.property != None;
}

bool X11Pasteboard::keepContentsAfterExit() {
    if (handOverToClipboardManager()) return true;
    // The attempt above may have waited for seconds, and another client may have taken the
    // selection meanwhile. Ownership is checked afresh so that the child process is not started
    // for contents already replaced.
    pump();
    if (!owned_ || served_.empty() || lost_) return false;
    std::vector<X11ClipboardKeeper::Target> targets;
    for (const auto& target : served_)
        targets.push_back({atomName(target.atom), target.type, target.format, target.data});
    return X11ClipboardKeeper::spawn(displayName_, targets, handOverTimeout, selection_);
}

} // namespace Platform
