#!/usr/bin/python3
"""Copies an image of WIDTH x HEIGHT pixels the way a GTK application does (GTK offers it
in every format its pixbuf savers know) and serves it until it is stopped. usage: gtk_image_owner.py WIDTH HEIGHT READY_FILE"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GdkPixbuf, GLib, Gtk  # noqa: E402

width, height, ready = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
# A photo-like gradient with noise, so that compressed formats are not trivially small.
row = bytes((x * 7 + (x * x) % 251) & 0xFF for x in range(width * 3))
rows = bytearray()
for y in range(height):
    shift = (y * 3) % len(row)
    rows += row[shift:] + row[:shift]
pixbuf = GdkPixbuf.Pixbuf.new_from_bytes(GLib.Bytes.new(bytes(rows)), GdkPixbuf.Colorspace.RGB,
                                         False, 8, width, height, width * 3)
clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
clipboard.set_image(pixbuf)


def announce():
    with open(ready, "w") as f:
        f.write("ready\n")
    return False


GLib.idle_add(announce)
Gtk.main()
