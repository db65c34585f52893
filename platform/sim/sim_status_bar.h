#pragma once

#include "platform/status_bar.h"
#include "platform/url_opener.h"

#include <optional>
#include <string>
#include <vector>

namespace Platform {

// What the simulated status area shows, for tests to read, and the person who chooses a
// menu item. Main loop thread only.
class SimStatusBar final : public StatusBar {
public:
    struct Shown {
        bool exists = false;
        std::optional<std::string> symbol; // the image in place, if any
        std::string title;
        std::string toolTip;
        bool appearsDisabled = false;
        std::vector<MenuItem> menu;
        int menuBuilds = 0;
    };

    // Symbols the desktop knows; by default the three the program asks for.
    std::vector<std::string> availableSymbols{"keyboard", "lock.fill", "exclamationmark.triangle"};
    // A desktop with no status area at all (no session bus): no item can be created.
    bool hasStatusArea = true;

    std::unique_ptr<StatusItem> createStatusItem() override;
    const Shown& shown() const { return shown_; }
    // The titles of the menu's items, separators as "---".
    std::vector<std::string> menuTitles() const;
    // Runs the action of the enabled item with this title; false when there is none.
    bool choose(const std::string& title);
    // A panel that comes or goes, as the item's visibility observer hears it.
    void setTrayShown(bool shown);

private:
    friend class SimStatusItem;
    Shown shown_;
    std::function<void(bool)> visibilityChanged_;
};

class SimUrlOpener final : public UrlOpener {
public:
    bool open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

} // namespace Platform
