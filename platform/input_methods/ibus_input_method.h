#pragma once

#include "platform/subscription.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GFileMonitor GFileMonitor;

namespace Platform {

// IBus's global engine. IBus runs a bus of its own, whose address it writes to a file under
// ~/.config/ibus/bus; that file is watched (inotify, no polling), so a daemon started or
// restarted later is found too. An "xkb:" engine is a keyboard layout, any other engine an
// input method. Main thread only.
class IBusInputMethod {
public:
    IBusInputMethod();
    ~IBusInputMethod();
    IBusInputMethod(const IBusInputMethod&) = delete;
    IBusInputMethod& operator=(const IBusInputMethod&) = delete;

    // The engine's name; absent while IBus is not running or has none.
    std::optional<std::string> engine() const { return engine_; }
    bool inputMethodActive() const;

    // Calls `handler` after each change of whether an input method is active.
    Subscription observe(std::function<void()> handler);

    // The file IBus writes its address to for this display, from the environment.
    static std::optional<std::string> addressFile();

private:
    void connect();
    void disconnect();
    void readEngine();
    void setEngine(std::optional<std::string> engine);

    std::optional<std::string> file_;
    GFileMonitor* monitor_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    unsigned signalId_ = 0;
    unsigned long closedId_ = 0;
    std::optional<std::string> engine_;
    std::map<std::uint64_t, std::function<void()>> handlers_;
    std::uint64_t nextHandler_ = 1;
    std::shared_ptr<IBusInputMethod*> self_; // callbacks check it is still alive
};

} // namespace Platform
