#pragma once

#include "platform/status_bar.h"

#include <cstdint>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GDBusMethodInvocation GDBusMethodInvocation;
typedef struct _GVariant GVariant;

namespace Platform {

// A flat menu served over com.canonical.dbusmenu, the protocol StatusNotifierItem hosts
// read menus with. Item ids are positions (1…n) in the current layout; every new layout
// gets a new revision, so a host never mixes two. Main thread only.
class DBusMenu {
public:
    static constexpr const char* objectPath = "/MenuBar";

    // Serves nothing when the object cannot be registered on `connection`.
    explicit DBusMenu(GDBusConnection* connection);
    ~DBusMenu();
    DBusMenu(const DBusMenu&) = delete;
    DBusMenu& operator=(const DBusMenu&) = delete;

    void setItems(std::vector<MenuItem> items);

    // GDBus's entry points.
    void handleMethod(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation);
    GVariant* property(const char* name) const;

private:
    GVariant* itemProperties(int id) const;
    GVariant* layout(int id) const;
    bool isChoosable(int id) const;
    void choose(int id);

    GDBusConnection* connection_;
    unsigned registration_ = 0;
    std::uint32_t revision_ = 1;
    std::vector<MenuItem> items_;
    unsigned pendingChoice_ = 0;
};

} // namespace Platform
