// The focus picture against the private accessibility bus of the test desktop.
#include "platform/atspi/atspi_focus.h"
#include "platform/desktop_bus/desktop_bus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "tests/desktop_bus/iterate_until.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using DesktopBusTest::iterateUntil;

// Asks the bus daemon for the unique name behind a well-known one. An unowned name is answered
// with an error, which gives an empty string, so callers can poll for a name to appear or to
// vanish.
std::string nameOwner(GDBusConnection* bus, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetNameOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE,
        1000, nullptr, nullptr);
    if (!reply) return {};
    const char* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    // "&s" lends a pointer into the reply, so the text is copied before the unref.
    std::string out = owner;
    g_variant_unref(reply);
    return out;
}

// Returns 0 on failure, also for the empty owner that nameOwner() gives for a missing name.
// Callers must check for 0 before kill(), where pid 0 means the caller's whole process group.
guint32 processOf(GDBusConnection* bus, const std::string& owner) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID", g_variant_new("(s)", owner.c_str()), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    if (!reply) return 0;
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    return pid;
}

// GDBus checks incoming calls against this description, so the argument types must match what the
// caller sends: a string, a string array and a string.
constexpr const char* registryXml = R"(<node>
  <interface name="org.a11y.atspi.Registry">
    <method name="RegisterEvent">
      <arg direction="in" type="s"/><arg direction="in" type="as"/><arg direction="in" type="s"/>
    </method>
  </interface>
</node>)";

TEST(AtspiFocus, AsksARegistryStartedAnewForFocusEvents) {
    Platform::DesktopBus bus;
    GDBusConnection* a11y = bus.accessibility();
    ASSERT_NE(a11y, nullptr) << "the test desktop has an accessibility bus";
    Platform::AtspiFocus focus(bus);
    ASSERT_TRUE(focus.available());
    std::string registry;
    ASSERT_TRUE(iterateUntil(
        [&] {
            registry = nameOwner(a11y, "org.a11y.atspi.Registry");
            return !registry.empty();
        },
        10s));

    // The registry goes away; a stand-in takes its place and notes what it is asked.
    const guint32 pid = processOf(a11y, registry);
    ASSERT_GT(pid, 0u);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(
        iterateUntil([&] { return nameOwner(a11y, "org.a11y.atspi.Registry").empty(); }, 10s));

    std::vector<std::string> registered;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(registryXml, nullptr);
    ASSERT_NE(node, nullptr);
    // The lambdas capture nothing, as GDBus takes plain C function pointers; the list of events
    // arrives through data instead.
    const GDBusInterfaceVTable vtable{
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
            const char* event = nullptr;
            g_variant_get_child(parameters, 0, "&s", &event);
            static_cast<std::vector<std::string>*>(data)->push_back(event);
            // A null value is an empty reply, which suits a method without results. Without a
            // reply the caller would wait until its timeout.
            g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        nullptr,
        nullptr,
        {}};
    // The object is exported before the name is taken, so a call sent the moment the new owner
    // appears already finds it.
    guint object =
        g_dbus_connection_register_object(a11y, "/org/a11y/atspi/registry", node->interfaces[0],
                                          &vtable, &registered, nullptr, nullptr);
    ASSERT_GT(object, 0u);
    guint name =
        g_bus_own_name_on_connection(a11y, "org.a11y.atspi.Registry", G_BUS_NAME_OWNER_FLAGS_NONE,
                                     nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(iterateUntil([&] { return !registered.empty(); }, 10s));
    EXPECT_EQ(registered, std::vector<std::string>{"object:state-changed:focused"});

    g_bus_unown_name(name);
    // The handler writes to the local vector, so it must be gone before the test returns.
    g_dbus_connection_unregister_object(a11y, object);
    g_dbus_node_info_unref(node);
}

constexpr const char* accessibleXml = R"(<node>
  <interface name="org.a11y.atspi.Accessible">
    <method name="GetRole"><arg direction="out" type="u"/></method>
  </interface>
</node>)";

// Finds direct children by the parent pid in /proc/<pid>/stat. For "812 (a) b) S 640" the last ")
// " ends the process name, and what follows reads as state S and parent 640.
std::vector<guint32> childrenOf(guint32 parent) {
    std::vector<guint32> out;
    GDir* proc = g_dir_open("/proc", 0, nullptr);
    if (!proc) return out;
    while (const char* entry = g_dir_read_name(proc)) {
        gchar* stat = nullptr;
        const std::string path = std::string("/proc/") + entry + "/stat";
        // Skips entries without a readable stat file, such as a process that ended during the
        // scan.
        if (!g_file_get_contents(path.c_str(), &stat, nullptr, nullptr)) continue;
        const std::string text = stat;
        g_free(stat);
        // Searched from the end because a process name may itself contain spaces and brackets.
        const auto close = text.rfind(") ");
        if (close == std::string::npos) continue;
        unsigned ppid = 0;
        char state = 0;
        if (std::sscanf(text.c_str() + close + 2, "%c %u", &state, &ppid) == 2 && ppid == parent)
            out.push_back(static_cast<guint32>(std::stoul(entry)));
    }
    g_dir_close(proc);
    return out;
}

TEST(AtspiFocus, FollowsTheAccessibilityBusStartedAnew) {
    Platform::DesktopBus bus;
    GDBusConnection* session = bus.session();
    ASSERT_NE(bus.accessibility(), nullptr) << "the test desktop has an accessibility bus";
    Platform::AtspiFocus focus(bus);
    ASSERT_TRUE(focus.available());

    // The launcher, its bus daemon and the registry go away.
    const guint32 launcher = processOf(session, nameOwner(session, "org.a11y.Bus"));
    ASSERT_GT(launcher, 0u);
    // Collected while the launcher is alive: once it dies, its children get another parent and can
    // no longer be found through its pid.
    std::vector<guint32> victims = childrenOf(launcher);
    victims.push_back(launcher);
    for (guint32 pid : victims)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    EXPECT_TRUE(iterateUntil([&] { return !focus.available(); }, 10s));

    // The desktop brings it back; an application on the new bus focuses a password field.
    // The session bus may still name the killed launcher for a moment (the call then fails
    // at once): ask until a new one answers.
    GVariant* reply = nullptr;
    // Calling the unowned name is also what makes the session bus start the service again. The
    // loop stops at the first reply, so there is just one to release.
    EXPECT_TRUE(iterateUntil(
        [&] {
            reply = g_dbus_connection_call_sync(
                session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            return reply != nullptr;
        },
        10s));
    ASSERT_NE(reply, nullptr);
    const char* address = nullptr;
    g_variant_get(reply, "(&s)", &address);
    // The test plays the application through a connection of its own. The address points into the
    // reply, which is therefore released only afterwards.
    GDBusConnection* app = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_variant_unref(reply);
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(iterateUntil([&] { return focus.available(); }, 10s));

    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(accessibleXml, nullptr);
    const GDBusInterfaceVTable vtable{
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
           GDBusMethodInvocation* invocation, gpointer) {
            // This role is what the test expects to come back as the subrole "AXSecureTextField".
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 40u));
        },
        nullptr,
        nullptr,
        {}};
    const guint object = g_dbus_connection_register_object(
        app, "/test/password", node->interfaces[0], &vtable, nullptr, nullptr, nullptr);
    ASSERT_GT(object, 0u);
    bool secure = false;
    EXPECT_TRUE(iterateUntil(
        [&] {
            // Sent anew in each attempt, because a signal emitted before AtspiFocus listens on the
            // new bus is lost. The path must be the one registered above, where GetRole is
            // answered.
            g_dbus_connection_emit_signal(
                app, nullptr, "/test/password", "org.a11y.atspi.Event.Object", "StateChanged",
                g_variant_new_parsed("('focused', 1, 0, <0>, @a{sv} {})"), nullptr);
            // Application and observer share this process and its main context, which has to turn
            // for GetRole to be answered. The iterations do not block, so an attempt without
            // events ends quickly.
            for (int i = 0; i < 20; ++i)
                g_main_context_iteration(nullptr, FALSE);
            // The bus sees the application's connection as belonging to this process, hence the
            // test's own pid.
            const auto element = focus.focusedElement(static_cast<std::int32_t>(::getpid()), 50ms);
            secure = element && element->subrole == "AXSecureTextField";
            return secure;
        },
        10s));
    EXPECT_TRUE(secure);

    g_dbus_connection_unregister_object(app, object);
    g_dbus_node_info_unref(node);
    g_object_unref(app);
}

} // namespace
