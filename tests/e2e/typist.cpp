// Types as a person on a keyboard does, for the load test: every key has one key code,
// looked up once in the layout before the first press (a keyboard never consults the
// keymap, so a key code another client remaps meanwhile does not change which key is
// pressed), and each press and release goes out at its own time through XTEST, so holds
// overlap the next keys.
//
// usage: e2e_typist < SCHEDULE
// Each line of SCHEDULE is "MS d|u KEYSYM": at MS milliseconds after the start, press (d)
// or release (u) the key of KEYSYM (an X keysym name such as "a" or "semicolon"). A keysym
// on the shifted level is pressed with Shift held around its press. Prints the
// milliseconds from the first event to the last once done.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Key {
    KeyCode code = 0;
    bool shifted = false;
};

struct Step {
    double at = 0;
    bool down = false;
    Key key;
};

// The key that types `keysym` on its plain or shifted level in the first group.
Key keyFor(Display* display, KeySym keysym) {
    int low = 0, high = 0;
    XDisplayKeycodes(display, &low, &high);
    for (int level = 0; level < 2; ++level)
        for (int code = low; code <= high; ++code)
            if (XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, level) == keysym)
                return Key{static_cast<KeyCode>(code), level == 1};
    return Key{};
}

timespec plus(timespec start, double ms) {
    const long long ns = start.tv_nsec + static_cast<long long>(ms * 1e6);
    start.tv_sec += static_cast<time_t>(ns / 1000000000);
    start.tv_nsec = static_cast<long>(ns % 1000000000);
    return start;
}

double since(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1e3 + (now.tv_nsec - start.tv_nsec) / 1e6;
}

} // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "e2e_typist: cannot open the display\n";
        return 2;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::cerr << "e2e_typist: the display lacks XTEST\n";
        return 2;
    }
    const Key shift{XKeysymToKeycode(display, XK_Shift_L), false};
    std::map<std::string, Key> keys;
    std::vector<Step> steps;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        Step step;
        std::string kind, name;
        if (!(fields >> step.at >> kind >> name) || (kind != "d" && kind != "u")) {
            std::cerr << "e2e_typist: cannot read \"" << line << "\"\n";
            return 2;
        }
        auto found = keys.find(name);
        if (found == keys.end()) {
            const KeySym keysym = XStringToKeysym(name.c_str());
            const Key key = keysym == NoSymbol ? Key{} : keyFor(display, keysym);
            if (key.code == 0 || (key.shifted && shift.code == 0)) {
                std::cerr << "e2e_typist: no key types \"" << name << "\"\n";
                return 2;
            }
            found = keys.emplace(name, key).first;
        }
        step.down = kind == "d";
        step.key = found->second;
        steps.push_back(step);
    }
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (const Step& step : steps) {
        const timespec at = plus(start, step.at);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
        }
        const bool shifted = step.down && step.key.shifted;
        if (shifted) XTestFakeKeyEvent(display, shift.code, True, CurrentTime);
        XTestFakeKeyEvent(display, step.key.code, step.down ? True : False, CurrentTime);
        if (shifted) XTestFakeKeyEvent(display, shift.code, False, CurrentTime);
        XFlush(display);
    }
    XSync(display, False);
    std::printf("%.3f\n", steps.empty() ? 0.0 : since(start) - steps.front().at);
    XCloseDisplay(display);
    return 0;
}
