#include "platform/x11/x11_errors.h"

#include <X11/Xlib.h>
#include <cstdio>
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

int logIOError(Display* display) {
    std::fprintf(stderr, "vantrel: lost the X connection to %s\n", DisplayString(display));
    return 0;
}

struct LossWatch {
    const char* name;
    std::atomic<bool>* lost;
};

void markLost(Display*, void* data) {
    auto* watch = static_cast<LossWatch*>(data);
    std::fprintf(stderr, "vantrel: X connection of the %s closed; that service stops\n",
                 watch->name);
    watch->lost->store(true);
}

} // namespace

void X11Errors::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        XSetErrorHandler(recordError);
        XSetIOErrorHandler(logIOError);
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
