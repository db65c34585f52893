/*
 * Serves fixed clipboard contents from a detached child until another client takes the selection.
 * `spawn` starts the child in `keep`, which opens its own connection, takes ownership, reports
 * that with one byte on `ready` and then answers requests in a loop without returning. Small
 * contents go out in one property; larger ones follow the INCR protocol, where a Transfer
 * remembers how far a requestor has got and each deletion of the property asks for the next piece.
 */
#include "platform/x11/x11_clipboard_keeper.h"

#include "platform/detached_child.h"
#include "platform/x11/x11_property.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace Platform {

namespace {

using Target = X11ClipboardKeeper::Target;
using Clock = std::chrono::steady_clock;

// Both the largest content sent in one property and the size of an INCR piece, in bytes. A
// multiple of 4, so no format-32 item is cut in two.
constexpr std::size_t chunkSize = 256 * 1024;
constexpr auto idleTransfer = std::chrono::seconds(5);

// One INCR transfer, found again by requestor and property together. `target` points into the
// vector given to `keep`, which does not change while the child runs.
struct Transfer {
    Window requestor;
    Atom property;
    const Target* target;
    std::size_t offset;
    Clock::time_point deadline;
};

// `offset` and `length` are in bytes; a length of 0 writes the empty property that ends an INCR
// transfer.
void put(Display* display, Window window, Atom property, const Target& target, std::size_t offset,
         std::size_t length) {
    writeX11Property(display, window, property, target.type, target.format,
                     target.data->data() + offset, length);
}

int ignoreErrors(Display*, XErrorEvent*) {
    return 0; // a requestor that vanished mid-transfer is its own business
}

// The server went away: nothing left to serve. _exit, because exit() would run the
// parent's clean-up in this copy of it.
int serverGone(Display*) {
    _exit(0);
}

// The child: owns the selection with `targets` until someone else takes it.
[[noreturn]] void keep(const std::string& displayName, const std::vector<Target>& targets,
                       const std::string& selection, int ready) {
    // Xlib's default handler ends the process on a protocol error, and a requestor that closes its
    // window early is enough to cause one.
    XSetErrorHandler(ignoreErrors);
    XSetIOErrorHandler(serverGone);
    // A new connection, since two processes writing to the parent's socket would mix up their
    // requests.
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) _exit(1);
    const Atom clipboard = XInternAtom(display, selection.c_str(), False);
    const Atom targetsAtom = XInternAtom(display, "TARGETS", False);
    const Atom timestamp = XInternAtom(display, "TIMESTAMP", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    std::vector<Atom> atoms;
    for (const auto& t : targets)
        atoms.push_back(XInternAtom(display, t.name.c_str(), False));
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    // A zero-length append reports the server time to own the selection with.
    XSelectInput(display, window, PropertyChangeMask);
    XChangeProperty(display, window, timestamp, timestamp, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    // This ends because property changes were selected before the append.
    do
        XNextEvent(display, &event);
    while (event.type != PropertyNotify);
    const Time since = event.xproperty.time;
    XSetSelectionOwner(display, clipboard, window, since);
    // The server ignores a claim older than the current ownership without an error, so asking back
    // is the only way to know.
    if (XGetSelectionOwner(display, clipboard) != window) _exit(1);
    // Sent only once the selection is owned; each failure before this exits without the byte.
    const char byte = 1;
    if (write(ready, &byte, 1) != 1) _exit(1);
    close(ready);

    std::vector<Transfer> transfers;
    for (;;) {
        // Everything queued is handled before the poll below, which sees the socket but not events
        // Xlib has already read.
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (event.type == SelectionClear) _exit(0);
            // The deletion means the requestor has taken the last piece. Deletions of unrelated
            // properties arrive here too and match no transfer.
            if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
                auto it = std::find_if(transfers.begin(), transfers.end(), [&](const Transfer& t) {
                    return t.requestor == event.xproperty.window &&
                           t.property == event.xproperty.atom;
                });
                if (it == transfers.end()) continue;
                // With 614400 bytes the pieces are 262144, 262144, 90112 and then 0. The empty one
                // tells the requestor it has everything, so the transfer is dropped only after
                // sending it.
                const std::size_t length =
                    std::min(chunkSize, it->target->data->size() - it->offset);
                put(display, it->requestor, it->property, *it->target, it->offset, length);
                it->offset += length;
                it->deadline = Clock::now() + idleTransfer;
                if (length == 0) transfers.erase(it);
                XFlush(display);
                continue;
            }
            if (event.type != SelectionRequest) continue;
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XSelectionEvent reply{};
            reply.type = SelectionNotify;
            reply.display = display;
            reply.requestor = request.requestor;
            reply.selection = request.selection;
            reply.target = request.target;
            reply.time = request.time;
            // None means refusal and stays unless a branch below has written the data.
            reply.property = None;
            // Older clients name no property; the convention is then to use the target's atom.
            const Atom property = request.property == None ? request.target : request.property;
            if (request.target == targetsAtom) {
                // Xlib takes format-32 items as longs, even where a long has 8 bytes. The first
                // two targets are answered by this loop itself and are not in `targets`.
                std::vector<long> list{static_cast<long>(targetsAtom),
                                       static_cast<long>(timestamp)};
                for (Atom a : atoms)
                    list.push_back(static_cast<long>(a));
                XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(list.data()),
                                static_cast<int>(list.size()));
                reply.property = property;
            } else if (request.target == timestamp) {
                long time = static_cast<long>(since);
                XChangeProperty(display, request.requestor, property, XA_INTEGER, 32,
                                PropModeReplace, reinterpret_cast<unsigned char*>(&time), 1);
                reply.property = property;
            } else {
                auto found = std::find(atoms.begin(), atoms.end(), request.target);
                if (found != atoms.end()) {
                    // `atoms` was filled in the order of `targets`, so the same index fits both.
                    const Target& target = targets[static_cast<std::size_t>(found - atoms.begin())];
                    if (target.data->size() > chunkSize) {
                        // Selected before the announcement, or the deletion that asks for the
                        // first piece could be missed. The announcement carries the total size; no
                        // data goes out yet.
                        XSelectInput(display, request.requestor, PropertyChangeMask);
                        long size = static_cast<long>(target.data->size());
                        XChangeProperty(display, request.requestor, property, incr, 32,
                                        PropModeReplace, reinterpret_cast<unsigned char*>(&size),
                                        1);
                        transfers.push_back(Transfer{request.requestor, property, &target, 0,
                                                     Clock::now() + idleTransfer});
                    } else {
                        put(display, request.requestor, property, target, 0, target.data->size());
                    }
                    reply.property = property;
                }
            }
            // Sent after the property is written, and for refusals too, so the requestor is not
            // left waiting.
            XSendEvent(display, request.requestor, False, NoEventMask,
                       reinterpret_cast<XEvent*>(&reply));
            XFlush(display);
        }
        // A requestor that stopped reading must not keep a transfer forever.
        const auto now = Clock::now();
        std::erase_if(transfers, [&](const Transfer& t) { return t.deadline < now; });
        // Wakes at least once a second, so that stalled transfers expire even when no event comes.
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        if (poll(&fd, 1, 1000) > 0 && (fd.revents & (POLLHUP | POLLERR))) _exit(0);
    }
}

} // namespace

// With no targets there is nothing to own the selection for, so no child is started.
bool X11ClipboardKeeper::spawn(const std::string& displayName, const std::vector<Target>& targets,
                               std::chrono::milliseconds timeout, const std::string& selection) {
    if (targets.empty()) return false;
    return startDetachedChild([&](int ready) { keep(displayName, targets, selection, ready); },
                              timeout);
}

} // namespace Platform
