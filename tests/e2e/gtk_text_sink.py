#!/usr/bin/python3
"""A GTK3 window with one text widget that has the keyboard focus, for long typing runs.

usage: gtk_text_sink.py FILE entry|view
The widget's text is written to FILE once it has been still for a moment (writing on every
change would cost a long run more than the widget itself); FILE.ready appears once the
window is shown.
"""
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

PATH, KIND = sys.argv[1], sys.argv[2]
pending = None


def text():
    if KIND == "entry":
        return widget.get_text()
    buffer = widget.get_buffer()
    return buffer.get_text(buffer.get_start_iter(), buffer.get_end_iter(), True)


def save():
    global pending
    pending = None
    with open(PATH + ".tmp", "w", encoding="utf-8") as f:
        f.write(text())
    os.replace(PATH + ".tmp", PATH)
    return False


def changed(*_):
    global pending
    if pending is not None:
        GLib.source_remove(pending)
    pending = GLib.timeout_add(40, save)


window = Gtk.Window(title="vantrel-gtk-" + KIND)
window.set_default_size(900, 400)
if KIND == "entry":
    widget = Gtk.Entry()
    widget.connect("changed", changed)
    window.add(widget)
else:
    widget = Gtk.TextView()
    widget.set_wrap_mode(Gtk.WrapMode.WORD_CHAR)
    widget.get_buffer().connect("changed", changed)
    scrolled = Gtk.ScrolledWindow()
    scrolled.add(widget)
    window.add(scrolled)
window.connect("destroy", Gtk.main_quit)
window.show_all()
window.present()
widget.grab_focus()
save()
GLib.idle_add(lambda: open(PATH + ".ready", "w").close())
Gtk.main()
