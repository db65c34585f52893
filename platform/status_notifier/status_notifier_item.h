#pragma once

#include "platform/desktop_bus/desktop_bus.h"
#include "platform/status_bar.h"
#include "platform/status_notifier/dbus_menu.h"
#include "platform/subscription.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

typedef struct _GCancellable GCancellable;

namespace Platform {

// The tray icon as a StatusNotifierItem with its menu over dbusmenu, on the session bus.
// It registers with the StatusNotifierWatcher whenever one appears (a panel started late or
// restarted); without one the item simply waits. When the session bus itself starts anew,
// the item is offered again on the new one. Main thread only.
class StatusNotifierItem final : public StatusItem {
public:
    static constexpr const char* objectPath = "/StatusNotifierItem";

    StatusNotifierItem(DesktopBus& bus, GDBusConnection* connection);
    ~StatusNotifierItem() override;

    bool setSymbol(const std::string& name, const std::string& accessibilityDescription) override;
    void setTitle(const std::string& title) override;
    void setToolTip(const std::string& toolTip) override;
    void setAppearsDisabled(bool disabled) override;
    void setMenu(std::vector<MenuItem> items) override;
    void observeVisibility(std::function<void(bool shown)> changed) override;

    const std::string& busName() const { return busName_; }

    // GDBus's entry points.
    GVariant* property(const char* name) const;

private:
    void attach(GDBusConnection* connection);
    void detach();
    void emit(const char* signal, GVariant* arguments = nullptr);
    void registerWithWatcher();
    void retryLater();
    void registered(bool ok);
    void setShown(bool shown);

    GDBusConnection* connection_;
    std::string busName_;
    unsigned registration_ = 0;
    unsigned nameOwnership_ = 0;
    bool nameOwned_ = false;
    std::optional<std::string> watcher_; // its unique name while there is one
    GCancellable* cancellable_ = nullptr;
    unsigned retry_ = 0;
    int attempts_ = 0;
    DesktopBus& bus_;
    std::unique_ptr<DBusMenu> menu_;
    std::vector<MenuItem> menuItems_; // offered again on a new bus
    Subscription watcherWatch_;
    Subscription sessionWatch_;

    std::string symbol_;
    std::string accessibilityDescription_;
    std::string title_;
    std::string toolTip_;
    bool dimmed_ = false;
    std::function<void(bool)> visibilityChanged_;
    std::optional<bool> shown_;
};

// The status area of every Linux desktop whose panel speaks StatusNotifierItem.
class StatusNotifierBar final : public StatusBar {
public:
    explicit StatusNotifierBar(DesktopBus& bus) : bus_(bus) {}
    // Null without a session bus.
    std::unique_ptr<StatusItem> createStatusItem() override;

private:
    DesktopBus& bus_;
};

} // namespace Platform
