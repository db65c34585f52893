/*
 * Checks Platform::DesktopBus on a live session bus, which DBUS_SESSION_BUS_ADDRESS must name. The
 * watch callbacks arrive while iterateUntil runs the default GLib context, so each bus change is
 * followed by such a wait.
 */
#include "platform/desktop_bus/desktop_bus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "tests/desktop_bus/iterate_until.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;
using DesktopBusTest::iterateUntil;

TEST(DesktopBus, WatchesANameComeAndGo) {
    Platform::DesktopBus bus;
    ASSERT_NE(bus.session(), nullptr);
    std::optional<std::string> owner;
    int vanished = 0;
    auto watch = bus.watchName(
        bus.session(), "org.example.VantrelTest", [&](const std::string& o) { owner = o; },
        [&] { ++vanished; });
    // Nobody owns the name yet, and the watch reports that once at the start. The later release
    // therefore has to bring the count to 2.
    ASSERT_TRUE(iterateUntil([&] { return vanished == 1; }));

    // A second connection of our own takes the name, then lets it go.
    GDBusConnection* other = g_dbus_connection_new_for_address_sync(
        std::getenv("DBUS_SESSION_BUS_ADDRESS"),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    guint id =
        g_bus_own_name_on_connection(other, "org.example.VantrelTest", G_BUS_NAME_OWNER_FLAGS_NONE,
                                     nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(iterateUntil([&] { return owner.has_value(); }));
    EXPECT_EQ(*owner, g_dbus_connection_get_unique_name(other));
    g_bus_unown_name(id);
    EXPECT_TRUE(iterateUntil([&] { return vanished == 2; }));
    g_object_unref(other);
}

TEST(DesktopBus, WithoutASessionBusAddressNothingIsStarted) {
    // Copied into a string because unsetenv may invalidate the pointer from getenv.
    const std::string saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    Platform::DesktopBus bus;
    EXPECT_EQ(bus.session(), nullptr);
    EXPECT_EQ(bus.accessibility(), nullptr);
    EXPECT_FALSE(bus.watchName(bus.session(), "org.example.X", nullptr, nullptr).isActive());
    setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
}

} // namespace
