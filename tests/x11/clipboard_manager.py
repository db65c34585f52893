# A minimal clipboard manager for the X11 tests: it owns CLIPBOARD_MANAGER, and on
# SAVE_TARGETS takes the clipboard's UTF8_STRING text over, then serves it itself.
import sys
import tkinter as tk

ready = sys.argv[1]
root = tk.Tk()
root.withdraw()


def save(offset, length):
    text = root.selection_get(selection="CLIPBOARD", type="UTF8_STRING")
    root.clipboard_clear()
    root.clipboard_append(text, type="UTF8_STRING")
    return ""


root.selection_handle(save, selection="CLIPBOARD_MANAGER", type="SAVE_TARGETS")
root.selection_own(selection="CLIPBOARD_MANAGER")
# The ownership request sits in Tk's output buffer until Tk next talks to the server.
root.update()
with open(ready, "w") as f:
    f.write("ready")
root.mainloop()
