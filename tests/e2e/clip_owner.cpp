// A clipboard owner for the end-to-end tests, as a user's application would be: it owns
// CLIPBOARD (or, after --selection=NAME, that selection) with the given targets
// (TARGET=FILE ...), prints "ready" once it does, serves every request, and exits when
// another client takes it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    // Exit status 2 stands for no display or a bad argument, and 1 for a selection that could not
    // be taken.
    if (display == nullptr) return 2;
    std::vector<std::pair<Atom, std::string>> targets;
    std::string selection = "CLIPBOARD";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--selection=", 0) == 0) {
            // 12 is the length of "--selection=".
            selection = arg.substr(12);
            continue;
        }
        // Splits at the first equals sign, so the file name may contain more of them.
        const auto eq = arg.find('=');
        if (eq == std::string::npos) return 2;
        std::ifstream in(arg.substr(eq + 1), std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), {});
        targets.emplace_back(XInternAtom(display, arg.substr(0, eq).c_str(), False), data);
    }
    const Atom clipboard = XInternAtom(display, selection.c_str(), False);
    const Atom targetsAtom = XInternAtom(display, "TARGETS", False);
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    // XSetSelectionOwner reports no failure itself, so ownership is confirmed by asking the
    // server.
    if (XGetSelectionOwner(display, clipboard) != window) return 1;
    std::printf("ready\n");
    // Into a pipe, stdout is normally buffered in blocks; without the flush a waiting script would
    // not see the line.
    std::fflush(stdout);

    while (true) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionClear) {
            XCloseDisplay(display);
            return 0;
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
        // Older clients may send None as the property; the convention is then to use the target
        // atom as the property name.
        const Atom property = request.property == None ? request.target : request.property;
        // None tells the requestor that the conversion was refused. It stays so unless a branch
        // below has stored data.
        reply.property = None;
        if (request.target == targetsAtom) {
            std::vector<Atom> list{targetsAtom};
            for (const auto& t : targets)
                list.push_back(t.first);
            // For format 32, Xlib expects an array of long-sized items whatever the width of long.
            // Atom is an unsigned long, so the vector can be passed as it is.
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list.data()),
                            static_cast<int>(list.size()));
            reply.property = property;
        } else {
            // The loop does not stop at a match: if a target was given twice, the later data
            // replaces the earlier.
            for (const auto& [atom, data] : targets) {
                if (atom != request.target) continue;
                XChangeProperty(display, request.requestor, property, atom, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()),
                                static_cast<int>(data.size()));
                reply.property = property;
            }
        }
        // Sent after the property is written, because the requestor reads it on receiving this
        // event. An empty event mask delivers it to the client that created the window.
        XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(display);
    }
}
