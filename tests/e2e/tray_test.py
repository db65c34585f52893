#!/usr/bin/python3
"""The tray over D-Bus: the real `vantrel run` with a StatusNotifierWatcher on the private
session bus; the test reads the item and its menu as a panel would and chooses items.

usage: tray_test.py VANTREL TK_ENTRY [CASE...]
Runs inside tests/x11/run-under-xvfb.sh (Xvfb, openbox, session bus).
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

from gi.repository import Gio, GLib
import functools

import e2e_support  # noqa: E402
from e2e_support import read  # noqa: E402

wait_for = functools.partial(e2e_support.wait_for, interval=0.05)


VANTREL, TK_ENTRY = sys.argv[1:3]
WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
NO_TRAY = "No tray is available; running without an icon (kill -USR1 pauses, kill -HUP reloads)"

CONFIG = 'snippets:\n  - trigger: ";sig"\n    replace: Best regards\n    mode: keys\n'

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)




def call(name, path, interface, method, args=None, reply=None):
    return bus.call_sync(name, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 5000, None).unpack()


def has_owner(name):
    return call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)")[0]




class Watcher:
    def __init__(self):
        self.process = subprocess.Popen(["status-notifier-watcher"], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        if not wait_for(lambda: has_owner(WATCHER)):
            raise AssertionError("the watcher did not start")

    def items(self):
        try:
            value = call(WATCHER, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties",
                         "Get", GLib.Variant("(ss)", (WATCHER, "RegisteredStatusNotifierItems")),
                         "(v)")[0]
        except GLib.Error:
            return []
        return value

    def stop(self):
        self.process.terminate()
        self.process.wait(5)
        wait_for(lambda: not has_owner(WATCHER))


class Session:
    """One `vantrel run` with its own home, configuration and language."""

    def __init__(self, language="en", config=CONFIG, extra_env=None):
        self.home = tempfile.mkdtemp(prefix="vantrel-tray-")
        os.chmod(self.home, 0o700)
        self.dir = os.path.join(self.home, ".config", "vantrel")
        os.makedirs(self.dir, mode=0o700)
        self.config = os.path.join(self.dir, "config.yaml")
        self.write_config(config)
        self.log_path = os.path.join(self.home, "vantrel.log")
        env = dict(os.environ, HOME=self.home, LANGUAGE=language, XDG_RUNTIME_DIR=self.home,
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"))
        env.pop("XDG_CURRENT_DESKTOP", None)
        env.update(extra_env or {})
        self.log_file = open(self.log_path, "w")
        self.process = subprocess.Popen([VANTREL, "run"], env=env, stdout=self.log_file,
                                        stderr=subprocess.STDOUT)
        self.name = "%s-%d-1" % (ITEM, self.process.pid)
        self.entries = []
        if not wait_for(lambda: "listening to the keyboard" in self.log()
                        or "開始監聽鍵盤" in self.log(), 30):
            raise AssertionError("vantrel did not start listening:\n" + self.log())

    def write_config(self, text):
        with open(self.config, "w", encoding="utf-8") as f:
            f.write(text)
        os.chmod(self.config, 0o600)

    def log(self):
        return read(self.log_path) or ""

    def properties(self):
        return call(self.name, "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                    "GetAll", GLib.Variant("(s)", (ITEM,)), "(a{sv})")[0]

    def menu(self):
        """The menu as (id, label or "---", props) rows, from the layout a host reads."""
        revision, (root, root_props, children) = call(
            self.name, "/MenuBar", MENU, "GetLayout", GLib.Variant("(iias)", (0, -1, [])),
            "(u(ia{sv}av))")
        assert root == 0 and root_props.get("children-display") == "submenu", root_props
        rows = []
        for child_id, props, _ in children:
            label = "---" if props.get("type") == "separator" else props["label"]
            rows.append((child_id, label, props))
        return rows

    def labels(self):
        return [label for _, label, _ in self.menu()]

    def choose(self, label):
        for item_id, item_label, props in self.menu():
            if item_label == label:
                assert props.get("enabled", True), label
                call(self.name, "/MenuBar", MENU, "Event",
                     GLib.Variant("(isvu)", (item_id, "clicked", GLib.Variant("i", 0), 0)))
                return
        raise AssertionError("no menu item %r in %r" % (label, self.labels()))

    def tooltip(self):
        return self.properties()["ToolTip"][2]

    def expect_tooltip(self, text):
        if not wait_for(lambda: self.tooltip() == text, 5):
            raise AssertionError("tooltip %r, expected %r" % (self.tooltip(), text))

    def entry(self):
        path = os.path.join(self.home, "entry-%d.txt" % len(self.entries))
        p = subprocess.Popen(["/usr/bin/python3", TK_ENTRY, path, "Entry", "Entry"])
        self.entries.append(p)
        if not wait_for(lambda: os.path.exists(path + ".ready")):
            raise AssertionError("the entry did not come up")
        time.sleep(0.3)  # let the window manager's activation reach vantrel
        return path

    def close(self):
        for p in self.entries:
            p.terminate()
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(5)
        self.log_file.close()
        shutil.rmtree(self.home, ignore_errors=True)


def registered(watcher, session):
    """The item is in the watcher's list under the name that owns its well-known name."""
    def owner():
        try:
            return call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "GetNameOwner", GLib.Variant("(s)", (session.name,)), "(s)")[0]
        except GLib.Error:
            return None
    return wait_for(lambda: owner() and any(i.split("/")[0] == owner() for i in watcher.items()),
                    10)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "15", text], check=True)


# --- the cases; each gets a running watcher

def test_item_and_menu_follow_the_status_in_english(watcher):
    s = Session()
    try:
        assert registered(watcher, s), watcher.items()
        props = s.properties()
        assert props["Status"] == "Active", props["Status"]
        assert props["IconName"] == "input-keyboard", props["IconName"]
        assert props["ItemIsMenu"] is True and props["Menu"] == "/MenuBar"
        sizes = [(w, h, len(data)) for w, h, data in props["IconPixmap"]]
        assert sizes == [(22, 22, 22 * 22 * 4), (44, 44, 44 * 44 * 4)], sizes
        s.expect_tooltip("Vantrel: Running (1 snippets)")
        assert s.labels() == ["Running (1 snippets)", "---", "Enable Expansion", "Reload Config",
                              "Open Config File", "---", "Quit"], s.labels()
        rows = {label: props for _, label, props in s.menu()}
        assert rows["Running (1 snippets)"]["enabled"] is False
        assert rows["Enable Expansion"]["toggle-type"] == "checkmark"
        assert rows["Enable Expansion"]["toggle-state"] == 1
        assert rows["Quit"]["enabled"] is True
    finally:
        s.close()


def test_item_and_menu_in_traditional_chinese(watcher):
    s = Session(language="zh_TW")
    try:
        assert registered(watcher, s), watcher.items()
        s.expect_tooltip("Vantrel：執行中（1 則片段）")
        assert s.labels() == ["執行中（1 則片段）", "---", "啟用展開", "重新載入設定", "開啟設定檔",
                              "---", "結束"], s.labels()
        s.choose("啟用展開")
        s.expect_tooltip("Vantrel：已暫停")
    finally:
        s.close()


def test_enable_expansion_pauses_and_resumes(watcher):
    s = Session()
    try:
        assert registered(watcher, s)
        s.choose("Enable Expansion")
        s.expect_tooltip("Vantrel: Paused")
        props = s.properties()
        # Dimmed: no themed name, our own picture at a third of the opacity.
        assert props["IconName"] == "", props["IconName"]
        alphas = [data[i] for _, _, data in props["IconPixmap"] for i in range(0, len(data), 4)]
        assert 0 < max(alphas) <= 86, max(alphas)
        rows = {label: p for _, label, p in s.menu()}
        assert rows["Paused"]["enabled"] is False
        # An empty check box, not a plain command.
        assert rows["Enable Expansion"].get("toggle-type") == "checkmark", rows["Enable Expansion"]
        assert rows["Enable Expansion"].get("toggle-state") == 0, rows["Enable Expansion"]

        e = s.entry()
        type_text("a;sig ")
        time.sleep(0.5)
        assert read(e) == "a;sig ", read(e)

        s.choose("Enable Expansion")
        s.expect_tooltip("Vantrel: Running (1 snippets)")
        type_text(";sig")
        assert wait_for(lambda: read(e) == "a;sig Best regards", 5), read(e)
    finally:
        s.close()


def test_sigusr1_toggles_enable_expansion(watcher):
    s = Session()
    try:
        assert registered(watcher, s)
        s.process.send_signal(signal.SIGUSR1)
        s.expect_tooltip("Vantrel: Paused")
        s.process.send_signal(signal.SIGUSR1)
        s.expect_tooltip("Vantrel: Running (1 snippets)")
    finally:
        s.close()


def test_reload_config(watcher):
    s = Session()
    try:
        assert registered(watcher, s)
        s.write_config(CONFIG + '  - trigger: ";b"\n    replace: B\n')
        s.choose("Reload Config")
        s.expect_tooltip("Vantrel: Running (2 snippets)")
        s.write_config("snippets: 3\n")
        s.choose("Reload Config")
        assert wait_for(lambda: s.labels()[1].startswith("⚠ Config file has errors"), 5), \
            s.labels()
    finally:
        s.close()


def test_config_warning_is_shown_as_plain_text(watcher):
    # An underscore in a dbusmenu label marks a mnemonic; a doubled one is a plain underscore.
    s = Session(config='snippets:\n  - trigger: ";x_"\n    replace: a\n'
                       '  - trigger: ";x_y"\n    replace: b\n')
    try:
        assert registered(watcher, s)
        labels = s.labels()
        assert labels[1].startswith('⚠ Trigger ";x__y" is always pre-empted by ";x__"'), labels
        assert not {"enabled": True}.items() <= s.menu()[1][2].items(), s.menu()[1]
    finally:
        s.close()


def test_open_config_file_with_the_default_handler(watcher):
    s = Session()
    try:
        # The user's default application for the file records the arguments it gets.
        opened = os.path.join(s.home, "opened")
        handler = os.path.join(s.home, "handler.sh")
        with open(handler, "w") as f:
            f.write('#!/bin/sh\nfor a in "$@"; do printf "[%s]" "$a"; done > "$HOME/opened"\n')
        os.chmod(handler, 0o755)
        apps = os.path.join(s.home, ".local", "share", "applications")
        os.makedirs(apps)
        with open(os.path.join(apps, "handler.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Handler\nExec=%s %%f\n"
                    "MimeType=application/x-yaml;application/yaml;text/plain;\n" % handler)
        with open(os.path.join(s.home, ".config", "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\n" + "".join(
                "%s=handler.desktop\n" % t
                for t in ("application/x-yaml", "application/yaml", "text/plain")))
        assert registered(watcher, s)
        s.choose("Open Config File")
        assert wait_for(lambda: read(opened), 10), s.log()
        assert read(opened) == "[%s]" % s.config, read(opened)
    finally:
        s.close()


def test_quit_ends_with_status_0(watcher):
    s = Session()
    try:
        assert registered(watcher, s)
        s.choose("Quit")
        assert s.process.wait(5) == 0
    finally:
        s.close()


def test_watcher_that_comes_late_or_restarts(watcher):
    watcher.stop()
    s = Session()
    try:
        assert wait_for(lambda: NO_TRAY in s.log(), 5), s.log()
        late = Watcher()
        try:
            assert registered(late, s), late.items()
            late.stop()
        finally:
            if late.process.poll() is None:
                late.stop()
        again = Watcher()
        try:
            assert registered(again, s), again.items()
            assert s.log().count(NO_TRAY) == 1, s.log()
            s.expect_tooltip("Vantrel: Running (1 snippets)")
        finally:
            again.stop()
    finally:
        s.close()


class PrivateBus:
    """A session bus of its own at a fixed address, which can end and start anew there."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="vantrel-bus-")
        self.address = "unix:path=" + os.path.join(self.dir, "bus")
        self.daemon = None
        self.watcher = None
        self.start()

    def start(self):
        socket = os.path.join(self.dir, "bus")
        if os.path.exists(socket):
            os.remove(socket)
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork",
                                        "--address=" + self.address],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        assert wait_for(lambda: os.path.exists(socket), 5), "the bus did not start"
        self.connection = Gio.DBusConnection.new_for_address_sync(
            self.address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self.watcher = subprocess.Popen(["status-notifier-watcher"], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL,
                                        env=dict(os.environ,
                                                 DBUS_SESSION_BUS_ADDRESS=self.address))
        assert wait_for(lambda: self.owner(WATCHER), 5), "the watcher did not start"

    def call(self, name, path, interface, method, args, reply):
        return self.connection.call_sync(name, path, interface, method, args,
                                         GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 5000,
                                         None).unpack()

    def owner(self, name):
        try:
            return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", "GetNameOwner", GLib.Variant("(s)", (name,)),
                             "(s)")[0]
        except GLib.Error:
            return None

    def registered(self, session):
        def items():
            try:
                return self.call(WATCHER, "/StatusNotifierWatcher",
                                 "org.freedesktop.DBus.Properties", "Get",
                                 GLib.Variant("(ss)", (WATCHER, "RegisteredStatusNotifierItems")),
                                 "(v)")[0]
            except GLib.Error:
                return []
        return wait_for(lambda: self.owner(session.name) and
                        any(i.split("/")[0] == self.owner(session.name) for i in items()), 10)

    def stop(self):
        for p in (self.watcher, self.daemon):
            if p and p.poll() is None:
                p.kill()
                p.wait(5)
        if not self.connection.is_closed():
            try:
                self.connection.close_sync(None)
            except GLib.Error:
                pass  # closed by the bus meanwhile

    def remove(self):
        self.stop()
        shutil.rmtree(self.dir, ignore_errors=True)


def test_session_bus_that_starts_anew(watcher):
    bus = PrivateBus()
    try:
        s = Session(extra_env={"DBUS_SESSION_BUS_ADDRESS": bus.address})
        try:
            assert bus.registered(s), s.log()
            bus.stop()
            time.sleep(0.5)
            bus.start()
            assert bus.registered(s), s.log()
            tooltip = bus.call(s.name, "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                               "GetAll", GLib.Variant("(s)", (ITEM,)), "(a{sv})")[0]["ToolTip"]
            assert tooltip[2] == "Vantrel: Running (1 snippets)", tooltip
            layout = bus.call(s.name, "/MenuBar", MENU, "GetLayout",
                              GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
            assert len(layout[1][2]) > 0, layout
        finally:
            s.close()
    finally:
        bus.remove()


def main():
    cases = [(name, f) for name, f in globals().items() if name.startswith("test_")
             and (len(sys.argv) < 4 or name in sys.argv[3:])]
    failures = 0
    for name, case in cases:
        watcher = Watcher()
        try:
            case(watcher)
            print("PASS", name, flush=True)
        except Exception:
            failures += 1
            print("FAIL", name, flush=True)
            traceback.print_exc()
        finally:
            if watcher.process.poll() is None:
                watcher.stop()
    print("%d of %d failed" % (failures, len(cases)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
