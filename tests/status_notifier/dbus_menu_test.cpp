/*
 * Publishes a menu on the session bus and reads it back through a second connection, to check
 * which toggle properties each kind of item carries. The test fills a DBusMenu from a table of
 * cases, togglesOverTheBus fetches and unpacks the layout, and the results are compared by
 * position. Both ends share one thread, so the main context has to be iterated while the call is
 * pending.
 */
#include "platform/status_notifier/dbus_menu.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "tests/desktop_bus/iterate_until.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using DesktopBusTest::iterateUntil;
using Platform::MenuItem;

// Opens a new connection on each call instead of sharing one per process, so the server and the
// panel have separate unique names. The result is null on failure, and the error details are
// dropped.
GDBusConnection* connectToSessionBus() {
    return g_dbus_connection_new_for_address_sync(
        std::getenv("DBUS_SESSION_BUS_ADDRESS"),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

// What a panel reads of one item: its toggle type and state, when it has them.
struct Toggle {
    std::optional<std::string> type;
    std::optional<int> state;
};

// Reads the layout from another connection, as a panel does, while this thread serves it.
std::vector<Toggle> togglesOverTheBus(GDBusConnection* server, GDBusConnection* panel) {
    // Doubles as the completion flag: the callback stores the finished reply here, and a failed
    // call leaves it null.
    GVariant* reply = nullptr;
    // The call must be asynchronous, because this same thread has to answer it; a blocking call
    // would sit until its 5000 ms timeout. The arguments ask for the root item 0, all levels below
    // it (-1) and, through the empty list, all properties.
    g_dbus_connection_call(
        panel, g_dbus_connection_get_unique_name(server), Platform::DBusMenu::objectPath,
        "com.canonical.dbusmenu", "GetLayout",
        g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)),
        G_VARIANT_TYPE("(u(ia{sv}av))"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer out) {
            *static_cast<GVariant**>(out) =
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        },
        &reply);
    // The empty result then trips the size assertion in the test.
    if (!iterateUntil([&] { return reply != nullptr; })) return {};
    std::vector<Toggle> toggles;
    // The reply is a revision followed by the root item, and an item is an id, its properties and
    // its children, hence index 1 here and 2 for the children.
    GVariant* root = g_variant_get_child_value(reply, 1);
    GVariant* children = g_variant_get_child_value(root, 2);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
        // Children arrive wrapped in a variant each, which must be opened before the item's fields
        // can be indexed.
        GVariant* boxed = g_variant_get_child_value(children, i);
        GVariant* child = g_variant_get_variant(boxed);
        GVariant* props = g_variant_get_child_value(child, 1);
        Toggle toggle;
        const gchar* type = nullptr;
        // The "&s" format borrows the string from props, so it is copied into toggle before props
        // is released. A missing key leaves the optional empty, which keeps "no state" distinct
        // from state 0.
        if (g_variant_lookup(props, "toggle-type", "&s", &type)) toggle.type = type;
        gint32 state = 0;
        if (g_variant_lookup(props, "toggle-state", "i", &state)) toggle.state = state;
        toggles.push_back(toggle);
        // The child getters return references of their own, so each one taken is released here,
        // once per pass.
        g_variant_unref(props);
        g_variant_unref(child);
        g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(root);
    g_variant_unref(reply);
    return toggles;
}

// A panel draws an empty check box only for an item that says it is one with state 0; an
// item without a toggle type is a plain command.
TEST(DBusMenu, CheckBoxesSayTheirTypeCheckedOrNot) {
    GDBusConnection* server = connectToSessionBus();
    GDBusConnection* panel = connectToSessionBus();
    ASSERT_NE(server, nullptr);
    ASSERT_NE(panel, nullptr);
    struct Case {
        const char* name;
        bool checkable, checked;
        std::optional<std::string> type;
        std::optional<int> state;
    };
    const Case cases[] = {
        {"check box, on", true, true, "checkmark", 1},
        {"check box, off", true, false, "checkmark", 0},
        {"plain command", false, false, std::nullopt, std::nullopt},
    };
    {
        // The enclosing block ends the menu's life before the connection it was given is released
        // below.
        Platform::DBusMenu menu(server);
        std::vector<MenuItem> items;
        for (const auto& c : cases) {
            MenuItem item;
            item.title = c.name;
            item.action = [] {};
            item.checkable = c.checkable;
            item.checked = c.checked;
            items.push_back(std::move(item));
        }
        menu.setItems(std::move(items));
        const auto toggles = togglesOverTheBus(server, panel);
        // Stops here on a mismatch, so the loop below cannot index past the end of cases.
        ASSERT_EQ(toggles.size(), std::size(cases));
        for (std::size_t i = 0; i < toggles.size(); ++i) {
            EXPECT_EQ(toggles[i].type, cases[i].type) << cases[i].name;
            EXPECT_EQ(toggles[i].state, cases[i].state) << cases[i].name;
        }
    }
    g_object_unref(panel);
    g_object_unref(server);
}

} // namespace
