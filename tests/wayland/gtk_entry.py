#!/usr/bin/env python3
# A native GTK3 Wayland window with one entry, for the tests: writes the entry's text to
# $OUT on every change (and appends it to $OUT.history, one JSON string a line), and creates
# $OUT.focused once the window has the keyboard focus.
import json
import os
import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

out = os.environ["OUT"]
GLib.set_prgname(os.environ.get("APP_ID", "vantrel-test-entry"))
window = Gtk.Window(title="vantrel-test-entry")
window.set_default_size(400, 80)
entry = Gtk.Entry()
if os.environ.get("PASSWORD") == "1":
    entry.set_visibility(False)
    entry.set_input_purpose(Gtk.InputPurpose.PASSWORD)
window.add(entry)


def changed(widget):
    text = widget.get_text()
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(out + ".tmp", out)
    with open(out + ".history", "a", encoding="utf-8") as f:
        f.write(json.dumps(text) + "\n")


def focused(*_):
    open(out + ".focused", "w").close()
    return False


entry.connect("changed", changed)
window.connect("focus-in-event", focused)
window.connect("destroy", Gtk.main_quit)
open(out, "w").close()
window.show_all()
GLib.timeout_add_seconds(int(os.environ.get("LIFETIME", "60")), Gtk.main_quit)
Gtk.main()
