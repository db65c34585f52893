#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

struct MenuItem {
    enum class Kind { action, label, separator };

    Kind kind = Kind::action;
    std::string title;
    bool enabled = true;
    bool checked = false;
    std::function<void()> action; // runs on the main loop when the item is chosen
    bool checkable = false;       // a check box, drawn empty while not `checked`

    static MenuItem separator() { return MenuItem{Kind::separator, {}, false, false, {}}; }
};

// The program's item in the desktop's status area (menu bar, tray). Main loop thread only.
class StatusItem {
public:
    virtual ~StatusItem() = default;
    // Shows the named symbol ("keyboard", "lock.fill", "exclamationmark.triangle"; a Linux
    // tray maps them onto themed icons); false, changing nothing, when the desktop has no such
    // image.
    virtual bool setSymbol(const std::string& name,
                           const std::string& accessibilityDescription) = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual void setToolTip(const std::string& toolTip) = 0;
    virtual void setAppearsDisabled(bool disabled) = 0;
    // Replaces the whole menu.
    virtual void setMenu(std::vector<MenuItem> items) = 0;
    // Calls `changed` whenever the desktop starts or stops showing the item (a panel that
    // comes, goes or restarts). Items that are simply always shown never call it.
    virtual void observeVisibility(std::function<void(bool shown)> changed) { (void)changed; }
};

class StatusBar {
public:
    virtual ~StatusBar() = default;
    // Null when the desktop has no status area to put it in.
    virtual std::unique_ptr<StatusItem> createStatusItem() = 0;
};

} // namespace Platform
