/*
 * Drives FcitxInputMethod against a fake controller that lives on the same session bus. The fake
 * owns the bus name from a thread with its own GLib context, while the test thread sets its
 * atomics, calls refresh() and compares inputMethodActive(), the number of notifications and the
 * number of calls the fake received. The mutex and condition variable serve only the start-up
 * handshake, so each test checks serving() before relying on the fake. Destroying the fake gives
 * the name up, which the first test uses as a controller that goes away.
 */
#include "platform/input_methods/fcitx_input_method.h"

#include "platform/desktop_bus/desktop_bus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "tests/desktop_bus/iterate_until.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using DesktopBusTest::iterateUntil;

// GDBus needs this description to export the object. State returns one 32-bit integer, so the
// reply built in methodCall must have the type "(i)".
constexpr const char* kControllerXml = R"(<node>
  <interface name="org.fcitx.Fcitx.Controller1">
    <method name="State"><arg type="i" direction="out"/></method>
  </interface>
</node>)";

// Fcitx5's controller as far as State() goes, served from a thread of its own: the caller
// waits in a synchronous call and dispatches nothing meanwhile.
class FakeFcitxController {
public:
    // These three are atomic because the test thread and the serving thread both use them without
    // taking mutex_.
    std::atomic<int> state{1};
    std::atomic<bool> answering{true};
    std::atomic<int> calls{0};

    // Returns once the name is owned or the set-up has failed. By either point serve() has set
    // loop_, which the destructor needs.
    FakeFcitxController() {
        thread_ = std::thread([this] { serve(); });
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return nameOwned_ || failed_; });
    }
    ~FakeFcitxController() {
        // Quitting a GLib loop from another thread is allowed. The join then waits for serve() to
        // finish its clean-up, so no callback can reach members that are already destroyed.
        g_main_loop_quit(loop_);
        thread_.join();
    }
    bool serving() const { return nameOwned_; }

private:
    void serve() {
        // GDBus delivers method calls and name callbacks to the context that was the thread
        // default when the object was registered or the name requested. This one must therefore be
        // pushed first; otherwise they would land in the default context, which nobody dispatches
        // while the caller blocks.
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        loop_ = g_main_loop_new(context, FALSE);
        // A private connection instead of the process's shared one, so closing it below disturbs
        // no other user of the bus. If it fails, object and name stay 0 and the failure branch
        // wakes the constructor.
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            std::getenv("DBUS_SESSION_BUS_ADDRESS"),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kControllerXml, nullptr);
        static const GDBusInterfaceVTable vtable = {
            &FakeFcitxController::methodCall, nullptr, nullptr, {}};
        guint object = connection ? g_dbus_connection_register_object(connection, "/controller",
                                                                      info->interfaces[0], &vtable,
                                                                      this, nullptr, nullptr)
                                  : 0;
        guint name = 0;
        // The name is requested only after the object is registered, so a client that reacts to
        // the name finds State already there.
        if (object)
            name = g_bus_own_name_on_connection(
                connection, "org.fcitx.Fcitx5", G_BUS_NAME_OWNER_FLAGS_NONE,
                &FakeFcitxController::nameAcquired, nullptr, this, nullptr);
        if (!name) {
            std::lock_guard lock(mutex_);
            failed_ = true;
            ready_.notify_all();
        }
        g_main_loop_run(loop_);
        // The method handler owns each invocation until it is answered. The errors are queued
        // before the flush below, so they leave before the connection closes.
        for (GDBusMethodInvocation* invocation : unanswered_)
            g_dbus_method_invocation_return_dbus_error(invocation, "org.example.Gone", "gone");
        if (name) g_bus_unown_name(name);
        if (object) g_dbus_connection_unregister_object(connection, object);
        if (connection) {
            g_dbus_connection_flush_sync(connection, nullptr, nullptr);
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        g_dbus_node_info_unref(info);
        g_main_loop_unref(loop_);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    // Runs on the serving thread. Setting the flag under the lock keeps the constructor from
    // missing the wake-up between its check and its wait.
    static void nameAcquired(GDBusConnection*, const gchar*, gpointer data) {
        auto* self = static_cast<FakeFcitxController*>(data);
        std::lock_guard lock(self->mutex_);
        self->nameOwned_ = true;
        self->ready_.notify_all();
    }

    static void methodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<FakeFcitxController*>(data);
        // Counted before the answering check, so a call left hanging counts too.
        ++self->calls;
        if (!self->answering) {
            self->unanswered_.push_back(invocation);
            return;
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(i)", self->state.load()));
    }

    std::thread thread_;
    GMainLoop* loop_ = nullptr;
    std::mutex mutex_;
    std::condition_variable ready_;
    // Atomic because serving() reads it without the lock; failed_ is only touched under mutex_.
    std::atomic<bool> nameOwned_{false};
    bool failed_ = false;
    std::vector<GDBusMethodInvocation*> unanswered_; // the serving thread's
};

TEST(FcitxInputMethod, ReadsTheStateAgainAndTellsOnlyOfChanges) {
    Platform::DesktopBus bus;
    ASSERT_NE(bus.session(), nullptr);
    Platform::FcitxInputMethod fcitx(bus);
    int told = 0;
    auto subscription = fcitx.observe([&] { ++told; });

    auto controller = std::make_unique<FakeFcitxController>();
    ASSERT_TRUE(controller->serving());
    // Its arrival is read at once: a layout.
    ASSERT_TRUE(iterateUntil([&] { return controller->calls == 1; }));
    EXPECT_FALSE(fcitx.inputMethodActive());

    struct Step {
        int state;
        bool active;
        int told;
    };
    // States 1 and 0 both count as inactive, so going from 1 to 0 tells nothing, just as the
    // repeated 2 does.
    const Step steps[] = {{2, true, 1}, {2, true, 1}, {1, false, 2}, {0, false, 2}, {2, true, 3}};
    for (const Step& s : steps) {
        controller->state = s.state;
        fcitx.refresh();
        EXPECT_EQ(fcitx.inputMethodActive(), s.active) << "state " << s.state;
        EXPECT_EQ(told, s.told) << "state " << s.state;
    }
    // One call on arrival and one for each of the five refreshes.
    EXPECT_EQ(controller->calls, 6);

    // The last state read was active, so losing the controller is a change and brings the fourth
    // notification.
    controller.reset();
    ASSERT_TRUE(iterateUntil([&] { return !fcitx.inputMethodActive(); }));
    EXPECT_EQ(told, 4);
}

// An expansion waits for this answer: a controller that never answers must not hold it up
// for long, and what was known stays.
TEST(FcitxInputMethod, AControllerThatDoesNotAnswerCostsAtMostTheShortTimeout) {
    Platform::DesktopBus bus;
    ASSERT_NE(bus.session(), nullptr);
    Platform::FcitxInputMethod fcitx(bus);
    FakeFcitxController controller;
    ASSERT_TRUE(controller.serving());
    ASSERT_TRUE(iterateUntil([&] { return controller.calls == 1; }));
    controller.state = 2;
    fcitx.refresh();
    ASSERT_TRUE(fcitx.inputMethodActive());

    controller.answering = false;
    // An answer of 1 would read as inactive, so staying active below shows that the earlier value
    // was kept.
    controller.state = 1;
    const auto start = std::chrono::steady_clock::now();
    fcitx.refresh();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, 180ms);
    EXPECT_TRUE(fcitx.inputMethodActive());
    EXPECT_EQ(controller.calls, 3);
}

} // namespace
