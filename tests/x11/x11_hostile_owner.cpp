// A clipboard owner that misbehaves the way broken or hung applications do:
//   x11_hostile_owner hung N      lists N targets, never sends their data
//   x11_hostile_owner trickle     one target over INCR, one byte every 400 ms
//   x11_hostile_owner endless     one target over INCR that never ends
//   x11_hostile_owner vanish      one target over INCR; destroys its window after one chunk
//   x11_hostile_owner frozen      owns the clipboard, then never reads another event
//   x11_hostile_owner malformed   answers TARGETS as text instead of atoms; serves its text
// Prints "ready" once it owns CLIPBOARD and exits when another client takes it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One INCR transfer in progress. A chunk goes out only when asked is set and next has passed;
// asked is set when the requestor deletes the property and cleared once a chunk is written, so
// each deletion earns at most one chunk.
struct Transfer {
    Window requestor;
    Atom property;
    Clock::time_point next;
    bool asked = false;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 2;
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom targetsAtom = XInternAtom(display, "TARGETS", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom stream = XInternAtom(display, "application/x-stream", False);
    std::vector<Atom> targets;
    if (mode == "hung") {
        const int count = argc > 2 ? std::stoi(argv[2]) : 40;
        for (int i = 0; i < count; ++i)
            targets.push_back(
                XInternAtom(display, ("application/x-hung-" + std::to_string(i)).c_str(), False));
    } else if (mode == "trickle" || mode == "endless" || mode == "vanish") {
        targets.push_back(stream);
    } else {
        targets.push_back(utf8);
    }

    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    // XSetSelectionOwner gets no reply from the server, so ownership is confirmed by asking. Exit
    // code 1 means it was not gained, 2 a missing mode or display.
    if (XGetSelectionOwner(display, clipboard) != window) return 1;
    std::printf("ready\n");
    // A piped stdout is buffered in blocks, so without the flush a parent waiting for the line
    // would not see it while this program runs on.
    std::fflush(stdout);
    // The connection stays open, so the server goes on naming this window as owner while requests
    // pile up unread. The loop has no exit; the process has to be killed.
    if (mode == "frozen") {
        XFlush(display);
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }

    const auto pause =
        mode == "trickle" ? std::chrono::milliseconds(400) : std::chrono::milliseconds(0);
    const std::string chunk(mode == "trickle" ? 1 : 256 * 1024, 'x');
    std::vector<Transfer> transfers;
    int chunks = 0;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionClear) {
                XCloseDisplay(display);
                return 0;
            }
            // The requestor deletes the property to ask for the next chunk. Writing a chunk raises
            // PropertyNotify as well, with PropertyNewValue, and must not count as asking.
            if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
                for (auto& t : transfers)
                    if (t.requestor == event.xproperty.window &&
                        t.property == event.xproperty.atom) {
                        t.asked = true;
                        t.next = Clock::now() + pause;
                    }
                continue;
            }
            if (event.type != SelectionRequest) continue;
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XSelectionEvent reply{};
            reply.type = SelectionNotify;
            reply.display = request.display;
            reply.requestor = request.requestor;
            reply.selection = request.selection;
            reply.target = request.target;
            reply.time = request.time;
            // Old clients may send None as the property; the convention is then to use the target
            // atom as the property name.
            const Atom property = request.property == None ? request.target : request.property;
            // None tells the requestor that the conversion was refused; it stays so for a target
            // that no branch below serves.
            reply.property = None;
            if (request.target == targetsAtom) {
                std::vector<Atom> list{targetsAtom};
                list.insert(list.end(), targets.begin(), targets.end());
                // reply.property is set all the same, so the answer looks successful and only the
                // property's type and format (STRING, 8) give it away.
                if (mode == "malformed") {
                    const char text[] = "UTF8_STRING TARGETS";
                    XChangeProperty(display, request.requestor, property, XA_STRING, 8,
                                    PropModeReplace, reinterpret_cast<const unsigned char*>(text),
                                    static_cast<int>(std::strlen(text)));
                } else {
                    // Xlib takes format 32 data as an array of long, even where long has 64 bits;
                    // Atom is an unsigned long, so the vector can be passed as it is.
                    XChangeProperty(display, request.requestor, property, XA_ATOM, 32,
                                    PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(list.data()),
                                    static_cast<int>(list.size()));
                }
                reply.property = property;
            } else if (mode == "hung") {
                continue; // the request is never answered
            } else if (request.target == stream) {
                // Must come before the reply: the requestor may delete the INCR property as soon
                // as it hears of it, and a deletion made before this client listens would be
                // missed, leaving the transfer stuck.
                XSelectInput(display, request.requestor, PropertyChangeMask);
                long size = 0; // unknown, as xclip announces it
                XChangeProperty(display, request.requestor, property, incr, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(&size), 1);
                transfers.push_back(Transfer{request.requestor, property, Clock::now()});
                reply.property = property;
            } else if (request.target == utf8) {
                const char text[] = "malformed owner's text";
                XChangeProperty(display, request.requestor, property, utf8, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text),
                                static_cast<int>(std::strlen(text)));
                reply.property = property;
            }
            XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
            XFlush(display);
        }
        int wait = 50;
        for (auto& t : transfers) {
            if (!t.asked) continue;
            // The first deletion removes the INCR announcement and is answered with a chunk; the
            // second finds chunks at 1 and ends here.
            if (mode == "vanish" && chunks == 1) {
                // Gone in the middle: the requestor is left waiting for the next chunk.
                XDestroyWindow(display, window);
                XFlush(display);
                // The loop must be left right after this, as clearing the vector invalidates its
                // iterators.
                transfers.clear();
                break;
            }
            if (Clock::now() >= t.next) {
                ++chunks;
                // Never the empty chunk that would end the transfer.
                XChangeProperty(display, t.requestor, t.property, stream, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(chunk.data()),
                                static_cast<int>(chunk.size()));
                t.asked = false;
                XFlush(display);
            } else {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(t.next - Clock::now());
                // The added 1 makes up for the cast rounding down, so that poll does not wake just
                // before the chunk is due: 12.6 ms left gives 13. With 400 ms left the cap of 50
                // stands.
                wait = std::min<int>(wait, static_cast<int>(left.count()) + 1);
            }
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, wait);
    }
}
