#!/usr/bin/python3
"""A VTE terminal under a class no table of terminals lists: only its accessibility role
("terminal") says what it is. Ctrl+Shift+V pastes the clipboard, as in every VTE terminal
(the widget leaves the binding to the application).

usage: vte_window.py CLASS COMMAND [ARG...]
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Vte", "2.91")
from gi.repository import Gdk, GLib, Gtk, Vte  # noqa: E402


def main():
    window = Gtk.Window(title=sys.argv[1])
    window.set_wmclass(sys.argv[1].lower(), sys.argv[1])
    terminal = Vte.Terminal()
    terminal.spawn_async(Vte.PtyFlags.DEFAULT, None, sys.argv[2:], None,
                         GLib.SpawnFlags.DEFAULT, None, None, -1, None, None, None)
    terminal.connect("child-exited", lambda *_: Gtk.main_quit())

    def on_key(_, event):
        mask = Gdk.ModifierType.CONTROL_MASK | Gdk.ModifierType.SHIFT_MASK
        if (event.state & mask) == mask and Gdk.keyval_to_lower(event.keyval) == Gdk.KEY_v:
            terminal.paste_clipboard()
            return True
        return False
    terminal.connect("key-press-event", on_key)
    window.connect("destroy", lambda *_: Gtk.main_quit())
    window.add(terminal)
    window.set_default_size(600, 300)
    window.show_all()
    terminal.grab_focus()
    Gtk.main()


if __name__ == "__main__":
    main()
