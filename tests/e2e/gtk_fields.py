#!/usr/bin/python3
"""A GTK3 window with the widgets the focus guard must tell apart: a plain entry, a
password entry, a second plain entry, a list, a tree and a button.

usage: gtk_fields.py DIR
Each entry's text is kept in DIR/<name>.txt; a line "focus <name>" on stdin moves the
keyboard focus there (the window presented first); DIR/keys.txt lists every key the
application received, one name a line; "window2" opens a second window of the same application with an
entry named "other"; DIR/ready appears once the window is shown.
"""
import os
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

DIR = sys.argv[1]
widgets = {}


def keep(name, entry):
    def save(*_):
        with open(os.path.join(DIR, name + ".txt.tmp"), "w", encoding="utf-8") as f:
            f.write(entry.get_text())
        os.replace(os.path.join(DIR, name + ".txt.tmp"), os.path.join(DIR, name + ".txt"))
    entry.connect("changed", save)
    save()
    widgets[name] = entry
    return entry


def log_key(_widget, event):
    with open(os.path.join(DIR, "keys.txt"), "a", encoding="utf-8") as f:
        f.write(Gdk.keyval_name(event.keyval) + "\n")
    return False


def window2():
    w = Gtk.Window(title="vantrel-gtk-2")
    w.connect("key-press-event", log_key)
    w.add(keep("other", Gtk.Entry()))
    w.show_all()
    w.present()


def command(channel, _condition):
    line = channel.readline()
    if not line:
        return False  # no more commands; the window stays until terminated
    words = line.split()
    if words[:1] == ["focus"]:
        widget = widgets[words[1]]
        widget.get_toplevel().present()
        widget.grab_focus()
    elif words[:1] == ["window2"]:
        window2()
    sys.stdout.write("done\n")
    sys.stdout.flush()
    return True


window = Gtk.Window(title="vantrel-gtk")
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
box.add(keep("plain", Gtk.Entry()))
password = Gtk.Entry()
password.set_visibility(False)
box.add(keep("password", password))
box.add(keep("second", Gtk.Entry()))

store = Gtk.ListStore(str)
for row in ("alpha", "beta"):
    store.append([row])
tree = Gtk.TreeView(model=store)
tree.set_enable_search(False)  # its search pop-up would be a text field
tree.append_column(Gtk.TreeViewColumn("Name", Gtk.CellRendererText(), text=0))
box.add(tree)
widgets["tree"] = tree

listbox = Gtk.ListBox()
for row in ("one", "two"):
    listbox.add(Gtk.Label(label=row))
box.add(listbox)
widgets["list"] = listbox.get_row_at_index(0)

button = Gtk.Button(label="Press")
box.add(button)
widgets["button"] = button

window.add(box)
window.connect("destroy", Gtk.main_quit)
window.connect("key-press-event", log_key)
window.show_all()
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, command)
GLib.idle_add(lambda: open(os.path.join(DIR, "ready"), "w").close())
Gtk.main()
