#!/usr/bin/python3
"""An application's input context in Fcitx5, over D-Bus, focused; "activate" and
"deactivate" on stdin switch Fcitx5 to its input method and back (each answered "done").
It holds the context for as long as it runs."""
import sys

import dbus

bus = dbus.SessionBus()
portal = bus.get_object("org.fcitx.Fcitx5", "/org/freedesktop/portal/inputmethod")
path, _ = dbus.Interface(portal, "org.fcitx.Fcitx.InputMethod1").CreateInputContext(
    [("program", "vantrel-test")])
context = dbus.Interface(bus.get_object("org.fcitx.Fcitx5", path),
                         "org.fcitx.Fcitx.InputContext1")
context.FocusIn()
controller = dbus.Interface(bus.get_object("org.fcitx.Fcitx5", "/controller"),
                            "org.fcitx.Fcitx.Controller1")
print("ready", flush=True)
for line in sys.stdin:
    if line.strip() == "activate":
        controller.Activate()
    elif line.strip() == "deactivate":
        controller.Deactivate()
    print("done", controller.State(), flush=True)
