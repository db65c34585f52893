/*
 * Serves a flat menu to desktop panels over D-Bus. GDBus calls arrive through two free functions
 * that pass them to handleMethod() and property(), and the menu replies are built from items_.
 * Hosts name items by number: 0 is the root and n is items_[n - 1], so numbers change meaning when
 * setItems() replaces the list, and the LayoutUpdated signal tells hosts to ask again. Clicks go
 * through choose(), which runs the action later from the main loop.
 */
#include "platform/status_notifier/dbus_menu.h"

#include <functional>
#include <gio/gio.h>
#include <string>

namespace Platform {

namespace {

constexpr const char* kInterface = "com.canonical.dbusmenu";

// GDBus checks incoming calls against this description, so handleMethod() can unpack arguments by
// fixed formats. An argument type changed here must change there too.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
  </interface>
</node>)xml";

// An underscore marks the mnemonic in a dbusmenu label; ours are plain text.
std::string escapeLabel(const std::string& title) {
    // A doubled underscore is drawn as one: "a_b" becomes "a__b". Going byte by byte works for
    // UTF-8, where the underscore byte never appears inside a longer character.
    std::string out;
    for (char c : title) {
        if (c == '_') out += '_';
        out += c;
    }
    return out;
}

void methodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    static_cast<DBusMenu*>(self)->handleMethod(method, parameters, invocation);
}

GVariant* getProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                      GError**, gpointer self) {
    return static_cast<DBusMenu*>(self)->property(name);
}

const GDBusInterfaceVTable kVTable = {methodCall, getProperty, nullptr, {}};

} // namespace

// The registration holds this as its user data, so the object must stay at its address until the
// destructor unregisters it.
DBusMenu::DBusMenu(GDBusConnection* connection) : connection_(connection) {
    if (!connection_) return;
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    registration_ = g_dbus_connection_register_object(connection_, objectPath, info->interfaces[0],
                                                      &kVTable, this, nullptr, nullptr);
    g_dbus_node_info_unref(info);
}

DBusMenu::~DBusMenu() {
    // An action still waiting must not run once the menu is gone; removing the source also frees
    // its Choice.
    if (pendingChoice_) g_source_remove(pendingChoice_);
    if (registration_) g_dbus_connection_unregister_object(connection_, registration_);
}

// Replaces the list and raises the revision before the signal, so a host that asks at once gets
// the new number with the new items. Parent 0 in the signal marks the whole menu as changed.
void DBusMenu::setItems(std::vector<MenuItem> items) {
    items_ = std::move(items);
    ++revision_;
    if (registration_)
        g_dbus_connection_emit_signal(connection_, nullptr, objectPath, kInterface, "LayoutUpdated",
                                      g_variant_new("(ui)", revision_, 0), nullptr);
}

// Builds the property dictionary for one id. The caller must have checked that id lies between 0
// and items_.size(), since the index below is not checked again. The result is a floating
// reference, which an enclosing variant or builder takes over.
GVariant* DBusMenu::itemProperties(int id) const {
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    if (id == 0) {
        g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
        return g_variant_builder_end(&props);
    }
    const MenuItem& item = items_[static_cast<std::size_t>(id - 1)];
    if (item.kind == MenuItem::Kind::separator) {
        g_variant_builder_add(&props, "{sv}", "type", g_variant_new_string("separator"));
        return g_variant_builder_end(&props);
    }
    g_variant_builder_add(&props, "{sv}", "label",
                          g_variant_new_string(escapeLabel(item.title).c_str()));
    // Labels, and actions with no function behind them, are also shown as disabled, since clicking
    // them would do nothing.
    g_variant_builder_add(&props, "{sv}", "enabled",
                          g_variant_new_boolean(isChoosable(id) ? TRUE : FALSE));
    // A checked item gets a box even when it is not marked checkable; checkable but unchecked
    // gives state 0, an empty box.
    if (item.kind == MenuItem::Kind::action && (item.checkable || item.checked)) {
        g_variant_builder_add(&props, "{sv}", "toggle-type", g_variant_new_string("checkmark"));
        g_variant_builder_add(&props, "{sv}", "toggle-state",
                              g_variant_new_int32(item.checked ? 1 : 0));
    }
    return g_variant_builder_end(&props);
}

// Builds the triple of id, properties and children for one item. The root calls this again for
// each item, and those calls end with an empty child list: two items give 0 with children 1 and 2.
GVariant* DBusMenu::layout(int id) const {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    if (id == 0)
        for (int child = 1; child <= static_cast<int>(items_.size()); ++child)
            g_variant_builder_add(&children, "v", layout(child));
    return g_variant_new("(i@a{sv}av)", id, itemProperties(id), &children);
}

// The range check lets choose() take ids straight from the bus: with 3 items, 0 and 4 are refused.
bool DBusMenu::isChoosable(int id) const {
    if (id < 1 || id > static_cast<int>(items_.size())) return false;
    const MenuItem& item = items_[static_cast<std::size_t>(id - 1)];
    return item.kind == MenuItem::Kind::action && item.enabled && item.action;
}

// Queues the item's action instead of running it. While one choice waits, further clicks are
// dropped, so of two clicks in one EventGroup only the first counts.
void DBusMenu::choose(int id) {
    if (!isChoosable(id) || pendingChoice_) return;
    // After the reply: the action may rebuild the menu, and hosts wait for Event's answer.
    struct Choice {
        DBusMenu* menu;
        std::function<void()> action;
    };
    // The action is copied, because setItems() may replace items_ before the source runs.
    auto* choice = new Choice{this, items_[static_cast<std::size_t>(id - 1)].action};
    pendingChoice_ = g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* c = static_cast<Choice*>(data);
            // Cleared first, so that the action may destroy the menu without its destructor
            // removing the source that is running. Nothing here may use the menu after the action
            // returns.
            c->menu->pendingChoice_ = 0;
            // Quit ends the process at once: the host's answer must be out first.
            g_dbus_connection_flush_sync(c->menu->connection_, nullptr, nullptr);
            c->action();
            return G_SOURCE_REMOVE;
        },
        choice, [](gpointer data) { delete static_cast<Choice*>(data); });
}

void DBusMenu::handleMethod(const char* method, GVariant* parameters,
                            GDBusMethodInvocation* invocation) {
    const std::string name = method;
    if (name == "GetLayout") {
        gint32 parent = 0;
        g_variant_get_child(parameters, 0, "i", &parent);
        if (parent != 0 && (parent < 0 || parent > static_cast<int>(items_.size()))) {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "com.canonical.dbusmenu.Error.UnknownId", "no such menu item");
            return;
        }
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(u@(ia{sv}av))", revision_, layout(parent)));
    } else if (name == "GetGroupProperties") {
        GVariantIter* ids = nullptr;
        g_variant_get(parameters, "(aias)", &ids, nullptr);
        GVariantBuilder out;
        g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
        gint32 id = 0;
        // Ids outside the menu are left out of the answer; the check also keeps itemProperties()
        // within items_.
        while (g_variant_iter_next(ids, "i", &id))
            if (id >= 0 && id <= static_cast<int>(items_.size()))
                g_variant_builder_add(&out, "(i@a{sv})", id, itemProperties(id));
        g_variant_iter_free(ids);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &out));
    } else if (name == "GetProperty") {
        gint32 id = 0;
        const gchar* property = nullptr;
        g_variant_get(parameters, "(i&s)", &id, &property);
        GVariant* value = nullptr;
        if (id >= 0 && id <= static_cast<int>(items_.size())) {
            // The dictionary is floating and nothing takes it over here, so it is sunk and
            // released below. The looked-up value has a reference of its own and survives that.
            GVariant* props = itemProperties(id);
            value = g_variant_lookup_value(props, property, nullptr);
            g_variant_unref(g_variant_ref_sink(props));
        }
        // Reached for an unknown id as well as for a property the item does not have, such as the
        // label of a separator.
        if (!value) {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "com.canonical.dbusmenu.Error.UnknownProperty", "no such property");
            return;
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
        g_variant_unref(value);
    } else if (name == "Event") {
        gint32 id = 0;
        const gchar* event = nullptr;
        g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
        // The string is borrowed from parameters, so it is compared before the reply gives the
        // invocation up.
        const bool clicked = std::string(event) == "clicked";
        g_dbus_method_invocation_return_value(invocation, nullptr);
        if (clicked) choose(id);
    } else if (name == "EventGroup") {
        GVariantIter* events = nullptr;
        g_variant_get(parameters, "(a(isvu))", &events);
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        gint32 id = 0;
        const gchar* event = nullptr;
        // Unknown ids are collected and the rest still handled: with 5 items, clicks on 2 and 9
        // pass 2 to choose() and report 9. The reply can follow the loop because choose() only
        // queues the action.
        while (g_variant_iter_next(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
            if (id < 0 || id > static_cast<int>(items_.size()))
                g_variant_builder_add(&errors, "i", id);
            else if (std::string(event) == "clicked")
                choose(id);
        }
        g_variant_iter_free(events);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
    } else if (name == "AboutToShow") {
        // Opening needs no update, since setItems() announces each change itself.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    } else if (name == "AboutToShowGroup") {
        GVariant* none[] = {g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                            g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)};
        g_dbus_method_invocation_return_value(invocation, g_variant_new_tuple(none, 2));
    } else {
        g_dbus_method_invocation_return_dbus_error(
            invocation, "org.freedesktop.DBus.Error.UnknownMethod", "no such method");
    }
}

// Answers the four properties named in the XML. Null tells GDBus that the read failed.
GVariant* DBusMenu::property(const char* name) const {
    const std::string n = name;
    if (n == "Version") return g_variant_new_uint32(3);
    if (n == "TextDirection") return g_variant_new_string("ltr");
    if (n == "Status") return g_variant_new_string("normal");
    if (n == "IconThemePath") return g_variant_new_strv(nullptr, 0);
    return nullptr;
}

} // namespace Platform
