/*
 * Puts a tray item on the session bus and keeps it announced to the watcher. attach exports the
 * menu and the item's object, then requests a bus name and looks for the watcher; once both are
 * there, the registration call goes out, and its outcome decides the visibility told to the
 * observer. detach undoes all this, and a change of session bus runs detach and then attach.
 * Setters such as setToolTip store the new state and emit a signal, and hosts read the values
 * through property.
 */
#include "platform/status_notifier/status_notifier_item.h"

#include "platform/status_notifier/status_icons.h"

#include <gio/gio.h>
#include <unistd.h>
#include <utility>

namespace Platform {

namespace {

constexpr const char* kInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
// A watcher owns its name before it exports its object: the first call can fail.
constexpr int kRetryDelayMs = 300;
// Counted per appearance of a watcher. Twenty failures in a row mean 19 pauses of 300 ms, so about
// 5.7 s plus the calls' own time pass before the item is reported as not shown.
constexpr int kMaxAttempts = 20;
constexpr int kPixmapSizes[] = {22, 44};

constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// The element type must be spelled out, as an empty array has no child to infer it from.
GVariant* emptyPixmaps() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

GVariant* pixmapsFor(const std::string& symbol, bool dimmed) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    for (int size : kPixmapSizes) {
        Pixmap p = drawStatusIcon(symbol, size, dimmed);
        // The fixed array copies the pixel bytes, so the pixmap may go at the end of each round.
        // The "@ay" below takes the finished variant as it is and consumes its floating reference.
        GVariant* bytes =
            g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, p.argb.data(), p.argb.size(), 1);
        g_variant_builder_add(&builder, "(ii@ay)", p.size, p.size, bytes);
    }
    return g_variant_builder_end(&builder);
}

void methodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                GDBusMethodInvocation* invocation, gpointer) {
    // The menu is the whole interface: clicks open it (ItemIsMenu), nothing else to do.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

// The user data is the item that attach registered. The floating variant returned here is consumed
// by GDBus.
GVariant* getProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                      GError**, gpointer self) {
    return static_cast<StatusNotifierItem*>(self)->property(name);
}

const GDBusInterfaceVTable kVTable = {methodCall, getProperty, nullptr, {}};

// Numbers the items within the process, so that two of them with the same pid still ask for
// different bus names.
int nextItemNumber() {
    static int number = 0;
    return ++number;
}

} // namespace

// The given connection is attached directly; the session watch then handles later changes. Its
// callback may bring a null connection, which leaves the item detached until the next one.
StatusNotifierItem::StatusNotifierItem(DesktopBus& bus, GDBusConnection* connection)
    : connection_(nullptr), busName_("org.kde.StatusNotifierItem-" + std::to_string(::getpid()) +
                                     "-" + std::to_string(nextItemNumber())),
      bus_(bus) {
    attach(connection);
    sessionWatch_ = bus.followSession([this](GDBusConnection* now) {
        detach();
        attach(now);
    });
}

void StatusNotifierItem::attach(GDBusConnection* connection) {
    connection_ = connection;
    if (!connection_) return;
    // A cancelled GCancellable stays cancelled, so each attachment needs a fresh one.
    cancellable_ = g_cancellable_new();
    menu_ = std::make_unique<DBusMenu>(connection_);
    // Items set while there was no bus, or on the previous one, are handed to the new menu here.
    menu_->setItems(menuItems_);
    // The object is exported before the name is requested and the watcher told, so that a host
    // reacting to the registration finds properties to read. The connection keeps its own
    // reference to the interface description, hence the unref below.
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    registration_ = g_dbus_connection_register_object(connection_, objectPath, info->interfaces[0],
                                                      &kVTable, this, nullptr, nullptr);
    g_dbus_node_info_unref(info);

    // Name and watcher are reported independently and in either order. Both handlers call
    // registerWithWatcher, which does nothing until the other half has arrived.
    nameOwnership_ = g_bus_own_name_on_connection(
        connection_, busName_.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
        [](GDBusConnection*, const gchar*, gpointer self) {
            auto* item = static_cast<StatusNotifierItem*>(self);
            item->nameOwned_ = true;
            item->registerWithWatcher();
        },
        [](GDBusConnection*, const gchar*, gpointer self) {
            static_cast<StatusNotifierItem*>(self)->nameOwned_ = false;
        },
        this, nullptr);

    watcherWatch_ = bus_.watchName(
        connection_, kWatcher,
        [this](const std::string& owner) {
            watcher_ = owner;
            // A new watcher gets the full number of attempts, whatever the previous one used up.
            attempts_ = 0;
            registerWithWatcher();
        },
        [this] {
            watcher_.reset();
            setShown(false);
        });
}

// The bus went away: nothing of the item is left on it.
void StatusNotifierItem::detach() {
    if (cancellable_) {
        // A registration call still in flight then finishes as cancelled, which tells its reply
        // handler to leave the item alone: it may be destroyed by then.
        g_cancellable_cancel(cancellable_);
        g_object_unref(std::exchange(cancellable_, nullptr));
    }
    if (retry_) g_source_remove(std::exchange(retry_, 0));
    watcherWatch_.cancel();
    if (nameOwnership_) g_bus_unown_name(std::exchange(nameOwnership_, 0));
    // Unregistering needs the connection, so connection_ is cleared further down.
    if (registration_)
        g_dbus_connection_unregister_object(connection_, std::exchange(registration_, 0));
    menu_.reset();
    nameOwned_ = false;
    watcher_.reset();
    connection_ = nullptr;
    // An unset shown_ stays unset: losing the bus before any outcome was known reports nothing.
    if (shown_ == true) setShown(false);
}

// The session watch goes first, so that no bus change can attach a dying item again. The observer
// is dropped before detach, whose setShown(false) would otherwise call out in the middle of
// destruction.
StatusNotifierItem::~StatusNotifierItem() {
    sessionWatch_.cancel();
    visibilityChanged_ = nullptr;
    detach();
}

void StatusNotifierItem::registerWithWatcher() {
    // A pending retry also holds the call back: its timer makes the next attempt, so two sequences
    // of attempts do not run side by side.
    if (!connection_ || !nameOwned_ || !watcher_ || retry_) return;
    ++attempts_;
    g_dbus_connection_call(
        connection_, watcher_->c_str(), "/StatusNotifierWatcher", kWatcher,
        "RegisterStatusNotifierItem",
        // Hosts match the item's signals by their sender, which is always the unique name.
        g_variant_new("(s)", g_dbus_connection_get_unique_name(connection_)), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
        [](GObject* source, GAsyncResult* result, gpointer self) {
            GError* error = nullptr;
            GVariant* reply =
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
            if (reply) g_variant_unref(reply);
            // The error is examined before it is freed, and `self` is not touched in the cancelled
            // case.
            const bool cancelled =
                error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            if (error) g_error_free(error);
            if (!cancelled) static_cast<StatusNotifierItem*>(self)->registered(reply != nullptr);
        },
        this);
}

void StatusNotifierItem::registered(bool ok) {
    if (ok) {
        setShown(true);
        return;
    }
    // attempts_ already includes the call that just failed: after the 19th failure another retry
    // is set, after the 20th the item counts as hidden.
    if (attempts_ < kMaxAttempts)
        retryLater();
    else
        setShown(false);
}

void StatusNotifierItem::retryLater() {
    if (retry_) return;
    retry_ = g_timeout_add(
        kRetryDelayMs,
        [](gpointer self) -> gboolean {
            auto* item = static_cast<StatusNotifierItem*>(self);
            // Cleared before the call, because registerWithWatcher returns while retry_ is set,
            // and because the source ends with this run, so detach must not remove it.
            item->retry_ = 0;
            item->registerWithWatcher();
            return G_SOURCE_REMOVE;
        },
        this);
}

void StatusNotifierItem::setShown(bool shown) {
    // An unset shown_ equals neither value, so the first outcome is passed on even when it is
    // false.
    if (shown_ == shown) return;
    shown_ = shown;
    if (visibilityChanged_) visibilityChanged_(shown);
}

void StatusNotifierItem::observeVisibility(std::function<void(bool)> changed) {
    visibilityChanged_ = std::move(changed);
    // No watcher on the bus at all is known at once; otherwise registration will tell.
    if (shown_) visibilityChanged_(*shown_);
}

void StatusNotifierItem::emit(const char* signal, GVariant* arguments) {
    if (!connection_) return;
    g_dbus_connection_emit_signal(connection_, nullptr, objectPath, kInterface, signal, arguments,
                                  nullptr);
}

bool StatusNotifierItem::setSymbol(const std::string& name,
                                   const std::string& accessibilityDescription) {
    // An unknown symbol is refused before anything is stored, so the previous picture stays.
    if (!statusIconFor(name)) return false;
    accessibilityDescription_ = accessibilityDescription;
    if (name != symbol_) {
        symbol_ = name;
        emit("NewIcon");
    }
    return true;
}

void StatusNotifierItem::setTitle(const std::string& title) {
    // A StatusNotifierItem shows a picture only; the title stands in where one is missing,
    // which every symbol we are given has.
    title_ = title;
}

void StatusNotifierItem::setToolTip(const std::string& toolTip) {
    if (toolTip == toolTip_) return;
    toolTip_ = toolTip;
    emit("NewToolTip");
}

void StatusNotifierItem::setAppearsDisabled(bool disabled) {
    if (disabled == dimmed_) return;
    dimmed_ = disabled;
    // Dimming changes both IconName and IconPixmap, and this one signal makes hosts read them
    // again.
    emit("NewIcon");
}

void StatusNotifierItem::setMenu(std::vector<MenuItem> items) {
    // The copy outlives the menu object, which detach destroys; without a bus it is the sole place
    // the items go.
    menuItems_ = items;
    if (menu_) menu_->setItems(std::move(items));
}

GVariant* StatusNotifierItem::property(const char* name) const {
    const std::string n = name;
    const std::optional<StatusIcon> icon = statusIconFor(symbol_);
    if (n == "Category") return g_variant_new_string("ApplicationStatus");
    if (n == "Id") return g_variant_new_string("vantrel");
    if (n == "Title") return g_variant_new_string("Vantrel");
    // Passive would hide the item in most panels; the dimmed look is the picture's.
    if (n == "Status") return g_variant_new_string("Active");
    if (n == "WindowId") return g_variant_new_int32(0);
    if (n == "IconThemePath" || n == "OverlayIconName" || n == "AttentionIconName" ||
        n == "AttentionMovieName")
        return g_variant_new_string("");
    // A themed picture cannot be dimmed: a dimmed item names none, so that hosts draw ours.
    if (n == "IconName")
        return g_variant_new_string(icon && !dimmed_ ? icon->themedName.c_str() : "");
    if (n == "IconPixmap") return icon ? pixmapsFor(symbol_, dimmed_) : emptyPixmaps();
    if (n == "OverlayIconPixmap" || n == "AttentionIconPixmap") return emptyPixmaps();
    // The fields are icon name, pixmaps, title and text; the tooltip goes into the title and the
    // text stays empty.
    if (n == "ToolTip")
        return g_variant_new("(s@a(iiay)ss)", "", emptyPixmaps(), toolTip_.c_str(), "");
    if (n == "ItemIsMenu") return g_variant_new_boolean(TRUE);
    if (n == "Menu") return g_variant_new_object_path(DBusMenu::objectPath);
    // Each property listed in kIntrospection has an answer above; one added there needs a branch
    // here too.
    return nullptr;
}

std::unique_ptr<StatusItem> StatusNotifierBar::createStatusItem() {
    GDBusConnection* connection = bus_.session();
    if (!connection) return nullptr;
    return std::make_unique<StatusNotifierItem>(bus_, connection);
}

} // namespace Platform
