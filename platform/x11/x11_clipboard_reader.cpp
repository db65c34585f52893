/*
 * Takes a snapshot of what a selection's owner offers, within limits on time, bytes and silence.
 * `read` fetches the list of targets and then converts the wanted ones in turn: `convert` sends a
 * request, `waitForEvent` waits for the answer and `readProperty` collects the data, piece by
 * piece for INCR. One Budget goes through all of them, shrinking as data arrives and carrying the
 * reason for a failure back to `read`. A failure discards the whole snapshot and marks the reader
 * as spent.
 */
#include "platform/x11/x11_clipboard_reader.h"

#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_pseudo_targets.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <algorithm>
#include <chrono>
#include <poll.h>

namespace Platform {

// Shared by all conversions of one `read`: `end` and `bytesLeft` cover them together, while
// `silence` starts afresh with each wait. `failure` holds the exact reason where one is known.
struct X11ClipboardReader::Budget {
    std::chrono::steady_clock::time_point end;
    std::size_t bytesLeft;
    std::chrono::milliseconds silence;
    std::optional<SnapshotFailure> failure;

    // Compares before subtracting, so the unsigned count cannot wrap. With 100 left, taking 60
    // leaves 40; taking 50 then fails and leaves the 40 as they were.
    bool take(std::size_t bytes) {
        if (bytes > bytesLeft) {
            failure = SnapshotFailure::tooLarge;
            return false;
        }
        bytesLeft -= bytes;
        return true;
    }
};

std::unique_ptr<X11ClipboardReader> X11ClipboardReader::open(const std::string& displayName,
                                                             const std::string& selection) {
    X11Errors::install();
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return nullptr;
    return std::unique_ptr<X11ClipboardReader>(new X11ClipboardReader(display, selection));
}

X11ClipboardReader::X11ClipboardReader(Display* display, std::string selection)
    : display_(display), selection_(std::move(selection)) {
    X11Errors::survive(display_, "clipboard reader", &lost_);
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    // INCR pieces are announced only by property changes on this window, so these events are
    // needed before the first request.
    XSelectInput(display_, window_, PropertyChangeMask);
    // The owner going away (its window, its connection, or the clipboard to someone else)
    // ends a save at once instead of at its deadline.
    int errorBase = 0;
    // Without XFixes the base becomes -1, which switches off the owner checks in `waitForEvent`
    // and `read`.
    if (XFixesQueryExtension(display_, &fixesEventBase_, &errorBase))
        XFixesSelectSelectionInput(display_, window_, atom(selection_.c_str()),
                                   XFixesSetSelectionOwnerNotifyMask |
                                       XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    else
        fixesEventBase_ = -1;
    XSync(display_, False);
}

X11ClipboardReader::~X11ClipboardReader() {
    // Closing the connection also ends any transfer an owner still pushes at us.
    XCloseDisplay(display_);
}

unsigned long X11ClipboardReader::atom(const char* name) {
    return XInternAtom(display_, name, False);
}

// `which` is a target for SelectionNotify and a property for PropertyNotify. True copies the event
// to `out`, which must point to an XEvent; each false return has set `budget.failure`. Other
// events read on the way are dropped.
bool X11ClipboardReader::waitForEvent(Budget& budget, int type, unsigned long which, void* out) {
    const Atom probeProperty = atom("VANTREL_PROBE");
    // Silence alone ends the wait for the target list, while a wait for data first probes the
    // owner. With 500 ms of silence and 3000 ms in all, a list fails at 500; data gets a probe at
    // 500 and may still arrive until 3000.
    const bool forData = type != SelectionNotify || which != atom("TARGETS");
    auto silentAt = std::min(budget.end, std::chrono::steady_clock::now() + budget.silence);
    std::uint64_t probe = 0; // the number of this wait's probe, once sent
    for (;;) {
        while (!lost_ && XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            // Any change of owner counts, even to a new one: the rest of the data would come from
            // different contents.
            if (fixesEventBase_ >= 0 && event.type == fixesEventBase_ + XFixesSelectionNotify) {
                budget.failure = SnapshotFailure::ownerGone;
                return false;
            }
            if (event.type == SelectionNotify && event.xselection.requestor == window_ &&
                event.xselection.property == probeProperty) {
                // Owners answer in order: this one is awake, and ignores what we asked.
                if (++probesAnswered_ >= probe && probe != 0) {
                    budget.failure = SnapshotFailure::timedOut;
                    return false;
                }
                continue;
            }
            // Selection answers are matched by target and not by property, so a refusal, whose
            // property is None, gets through. For properties only new values count, since our own
            // deletions raise events as well.
            const bool wanted =
                type == SelectionNotify
                    ? event.type == SelectionNotify && event.xselection.requestor == window_ &&
                          event.xselection.target == which
                    : event.type == PropertyNotify && event.xproperty.window == window_ &&
                          event.xproperty.atom == which &&
                          event.xproperty.state == PropertyNewValue;
            if (wanted) {
                *static_cast<XEvent*>(out) = event;
                return true;
            }
        }
        if (lost_) {
            budget.failure = SnapshotFailure::timedOut;
            return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= budget.end || (now >= silentAt && !forData)) {
            budget.failure = SnapshotFailure::timedOut;
            return false;
        }
        if (now >= silentAt && probe == 0) {
            // Silent for long: hung, or busy making the data (GTK encodes an image before it
            // answers, and reads no request meanwhile). Asking for its targets tells which.
            XConvertSelection(display_, atom(selection_.c_str()), atom("TARGETS"), probeProperty,
                              window_, CurrentTime);
            XFlush(display_);
            probe = ++probesSent_;
            // One probe per wait; from here on only its answer, the data or the deadline matters.
            silentAt = budget.end;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::min(silentAt, budget.end) - now);
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        // The cast drops fractions of a millisecond, so 0.4 ms left would become 0 and make the
        // loop spin; the extra one prevents that.
        poll(&fd, 1, static_cast<int>(left.count()) + 1);
    }
}

// `append` keeps the pieces already gathered. A property missing from the start is a refusal, one
// that vanishes between reads a failure. The deletion at the end also asks an INCR owner for its
// next piece.
X11ClipboardReader::Reply X11ClipboardReader::readProperty(Budget& budget, Target& out,
                                                           bool append) {
    const Atom property = atom("VANTREL_SELECTION");
    if (!append) out.data.clear();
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
            return offset == 0 ? Reply::refused : Reply::failed;
        }
        out.type = type;
        out.format = format;
        // Bytes per item as sent: 1, 2 or 4 for formats 8, 16 and 32.
        const std::size_t unit = format == 32 ? 4 : static_cast<std::size_t>(format / 8);
        // Charged before copying, so `out` does not grow past the limit.
        if (!budget.take(count * unit)) {
            XFree(data);
            return Reply::failed;
        }
        if (format == 32) {
            // Xlib hands format-32 items as longs, whatever their size on the wire.
            const auto* items = reinterpret_cast<const long*>(data);
            for (unsigned long i = 0; i < count; ++i) {
                const auto value = static_cast<std::uint32_t>(items[i]);
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
                out.data.insert(out.data.end(), bytes, bytes + 4);
            }
        } else {
            out.data.insert(out.data.end(), data, data + count * unit);
        }
        XFree(data);
        if (after == 0 || count == 0) break;
        // The offset counts units of 4 bytes: after a full read of 4194304 bytes it moves on by
        // 1048576.
        offset += static_cast<long>(count * unit / 4);
    }
    XDeleteProperty(display_, window_, property);
    return Reply::ok;
}

// Refused means that the owner declined this one target and others may still work; failed means
// that the whole snapshot has to end.
X11ClipboardReader::Reply X11ClipboardReader::convert(unsigned long target, Budget& budget,
                                                      Target& out) {
    const Atom property = atom("VANTREL_SELECTION");
    // Clears what an earlier conversion may have left, so it cannot be read as this one's answer.
    XDeleteProperty(display_, window_, property);
    XConvertSelection(display_, atom(selection_.c_str()), target, property, window_, CurrentTime);
    XFlush(display_);
    XEvent event;
    if (!waitForEvent(budget, SelectionNotify, target, &event)) return Reply::failed;
    if (event.xselection.property == None) return Reply::refused;
    const Reply first = readProperty(budget, out, false);
    // Most contents arrive whole and end here. For INCR, `readProperty` has already deleted the
    // announcement, so the owner may start sending.
    if (first != Reply::ok || out.type != atom("INCR")) return first;

    // INCR: the announcement is a lower bound of the size (xclip sends 0); deleting it asks
    // for the first chunk, and an empty chunk ends the transfer.
    std::size_t announced = 0;
    // Puts the bytes together lowest first: 0, 0, 4, 0 gives 4 × 65536 = 262144.
    if (out.format == 32 && out.data.size() == 4)
        announced = out.data[0] | out.data[1] << 8 | out.data[2] << 16 |
                    static_cast<std::size_t>(out.data[3]) << 24;
    // Gives up before the transfer starts when even the lower bound is too large. This also bounds
    // the reservation below; the pieces themselves are charged as they come.
    if (announced > budget.bytesLeft) {
        budget.failure = SnapshotFailure::tooLarge;
        return Reply::failed;
    }
    out.data.clear();
    out.data.reserve(announced);
    XFlush(display_);
    for (;;) {
        // The event for the announcement itself came before the SelectionNotify and was dropped by
        // the first wait, so this one sees only pieces.
        if (!waitForEvent(budget, PropertyNotify, property, &event)) return Reply::failed;
        const std::size_t before = out.data.size();
        // Each read also replaces `type` and `format`, so `out` ends up with those of the pieces
        // and not with INCR.
        if (readProperty(budget, out, true) != Reply::ok) return Reply::failed;
        XFlush(display_);
        if (out.data.size() == before) return Reply::ok;
    }
}

// All or nothing: either every wanted target the owner did not refuse, or a failure and no
// targets. A selection without an owner gives an empty result with no failure.
X11ClipboardReader::Result X11ClipboardReader::read(const SnapshotLimits& limits) {
    Result result;
    if (spent()) {
        result.failure = SnapshotFailure::timedOut;
        return result;
    }
    Budget budget{std::chrono::steady_clock::now() + limits.time, limits.bytes, limits.silence,
                  std::nullopt};
    // The reason noted in the budget wins over `why`. The reader is not used again, because an
    // answer to the abandoned request could still arrive in the same property.
    auto fail = [&](SnapshotFailure why) {
        spent_ = true;
        result.targets.clear();
        result.failure = budget.failure.value_or(why);
        return std::move(result);
    };
    // Owner changes from before this save are no news: every one the server made so far is
    // in after the round trip.
    XSync(display_, False);
    XEvent stale;
    while (fixesEventBase_ >= 0 &&
           XCheckTypedEvent(display_, fixesEventBase_ + XFixesSelectionNotify, &stale)) {
    }
    if (XGetSelectionOwner(display_, atom(selection_.c_str())) == None) return result;

    Target list;
    const Reply listed = convert(atom("TARGETS"), budget, list);
    if (listed == Reply::failed) return fail(SnapshotFailure::timedOut);
    // Some owners label the list TARGETS instead of ATOM; both are accepted.
    const bool atoms = list.type == XA_ATOM || list.type == atom("TARGETS");
    if (listed == Reply::refused || !atoms || list.format != 32 || list.data.size() % 4 != 0)
        return fail(SnapshotFailure::unreadable);

    // Rebuilt from 4 bytes each, since an Atom in memory may be 8 bytes wide.
    std::vector<Atom> offered(list.data.size() / 4);
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const auto* b = list.data.data() + i * 4;
        offered[i] = b[0] | b[1] << 8 | b[2] << 16 | static_cast<Atom>(b[3]) << 24;
    }
    std::vector<char*> names(offered.size(), nullptr);
    // Asks for all names together instead of waiting for the server once per atom.
    if (!offered.empty())
        XGetAtomNames(display_, offered.data(), static_cast<int>(offered.size()), names.data());
    X11Errors::takeLastError(); // atoms that name nothing come back null
    std::vector<std::pair<Atom, std::string>> wanted;
    for (std::size_t i = 0; i < offered.size(); ++i) {
        if (!names[i]) continue;
        std::string name = names[i];
        XFree(names[i]);
        if (name.empty() || isPseudoTarget(name)) continue;
        // An owner may list a target twice; the first is kept, in the owner's order, so no data is
        // fetched or charged twice.
        const bool seen = std::any_of(wanted.begin(), wanted.end(),
                                      [&](const auto& w) { return w.first == offered[i]; });
        if (!seen) wanted.emplace_back(offered[i], std::move(name));
    }

    for (auto& [target, name] : wanted) {
        Target fetched;
        const Reply status = convert(target, budget, fetched);
        // Targets already fetched are dropped as well, so the caller never gets part of a
        // clipboard as if it were the whole.
        if (status == Reply::failed) return fail(SnapshotFailure::timedOut);
        if (status == Reply::refused) continue; // an owner may list what it cannot give
        fetched.name = std::move(name);
        result.targets.push_back(std::move(fetched));
    }
    return result;
}

} // namespace Platform
