#include "platform/x11/x11_errors.h"

#include <X11/Xlib.h>
#include <list>
#include <mutex>
#include <utility>

namespace Platform {

namespace {

thread_local int lastError = 0;

int recordError(Display*, XErrorEvent* event) {
    lastError = event->error_code;
    return 0;
}

// Silent: when the server goes, every connection fails at once, and the one that watches
// the display as a whole says so in one line.
int ignoreIOError(Display*) {
    return 0;
}

struct LossWatch {
    const char* name;
    std::atomic<bool>* lost;
};

void markLost(Display*, void* data) {
    static_cast<LossWatch*>(data)->lost->store(true);
}

} // namespace

void X11Errors::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        XSetErrorHandler(recordError);
        XSetIOErrorHandler(ignoreIOError);
    });
}

void X11Errors::survive(Display* display, const char* name, std::atomic<bool>* lost) {
    install();
    // Kept for the life of the process: Xlib may call the handler until the display closes.
    static std::mutex mutex;
    static std::list<LossWatch> watches;
    std::lock_guard lock(mutex);
    auto& watch = watches.emplace_back(LossWatch{name, lost});
    XSetIOErrorExitHandler(display, markLost, &watch);
}

int X11Errors::takeLastError() {
    return std::exchange(lastError, 0);
}

} // namespace Platform
