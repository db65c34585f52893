#pragma once

#include "platform/workspace.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

typedef struct _XDisplay Display;

namespace Platform {

class GLibMainLoop;

// The frontmost application: the active window as the window manager reports it through
// PropertyNotify on the root window. Window managers repeat the notification; handlers
// hear only real changes of application.
class X11Workspace final : public Workspace {
public:
    // Null when the display cannot be opened. Main thread only.
    static std::unique_ptr<X11Workspace> open(GLibMainLoop& loop);
    ~X11Workspace() override;

    // Any thread.
    std::optional<RunningApplication> frontmostApplication() override;
    Subscription observeActivations(
        std::function<void(const std::optional<RunningApplication>&)> handler) override;
    // Each change of the active window, also between two windows of one application, with
    // that window's application. Main thread only.
    Subscription
    observeWindowActivations(std::function<void(const std::optional<RunningApplication>&)> handler);

private:
    X11Workspace(GLibMainLoop& loop, Display* display);
    void dispatch();
    void activeWindowChanged();

    GLibMainLoop& loop_;
    Display* display_;
    std::mutex mutex_; // queries may come from other threads
    std::atomic<bool> lost_{false};
    unsigned long activeAtom_ = 0;
    Subscription watch_;
    std::optional<RunningApplication> last_;
    unsigned long lastWindow_ = 0;
    std::map<std::uint64_t, std::function<void(const std::optional<RunningApplication>&)>>
        handlers_;
    std::map<std::uint64_t, std::function<void(const std::optional<RunningApplication>&)>>
        windowHandlers_;
    std::uint64_t nextHandler_ = 1;
};

} // namespace Platform
