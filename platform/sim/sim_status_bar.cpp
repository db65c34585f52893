/*
 * Plays a desktop status area by writing what the program sets into the bar's Shown record. Tests
 * then read that record, choose items by title, or report the panel coming and going. The item
 * itself keeps nothing but a reference to its bar, so the bar must outlive it.
 */
#include "platform/sim/sim_status_bar.h"

#include <algorithm>

namespace Platform {

class SimStatusItem final : public StatusItem {
public:
    explicit SimStatusItem(SimStatusBar& bar) : bar_(bar) { bar_.shown_.exists = true; }
    // Dropping the item clears the whole record, the menuBuilds count included, and forgets the
    // observer, so setTrayShown() then calls nobody.
    ~SimStatusItem() override {
        bar_.shown_ = {};
        bar_.visibilityChanged_ = {};
    }

    bool setSymbol(const std::string& name, const std::string&) override {
        const auto& known = bar_.availableSymbols;
        if (std::find(known.begin(), known.end(), name) == known.end()) return false;
        bar_.shown_.symbol = name;
        return true;
    }
    void setTitle(const std::string& title) override { bar_.shown_.title = title; }
    void setToolTip(const std::string& toolTip) override { bar_.shown_.toolTip = toolTip; }
    void setAppearsDisabled(bool disabled) override { bar_.shown_.appearsDisabled = disabled; }
    void setMenu(std::vector<MenuItem> items) override {
        bar_.shown_.menu = std::move(items);
        ++bar_.shown_.menuBuilds;
    }
    void observeVisibility(std::function<void(bool)> changed) override {
        bar_.visibilityChanged_ = std::move(changed);
    }

private:
    SimStatusBar& bar_;
};

std::unique_ptr<StatusItem> SimStatusBar::createStatusItem() {
    if (!hasStatusArea) return nullptr;
    return std::make_unique<SimStatusItem>(*this);
}

std::vector<std::string> SimStatusBar::menuTitles() const {
    std::vector<std::string> titles;
    for (const MenuItem& item : shown_.menu)
        titles.push_back(item.kind == MenuItem::Kind::separator ? "---" : item.title);
    return titles;
}

void SimStatusBar::setTrayShown(bool shown) {
    if (visibilityChanged_) visibilityChanged_(shown);
}

bool SimStatusBar::choose(const std::string& title) {
    // The action may rebuild the menu, so copy it out before calling.
    for (const MenuItem& item : shown_.menu) {
        // Skips disabled items and goes on, so with two items of one title the first enabled one
        // is chosen. An enabled item without an action still counts as chosen.
        if (item.kind != MenuItem::Kind::action || item.title != title || !item.enabled) continue;
        std::function<void()> action = item.action;
        if (action) action();
        return true;
    }
    return false;
}

} // namespace Platform
