# A Tk clipboard owner for the X11 tests: text, plus a target of 32-bit integers (format
# 32, type INTEGER). Writes "ready" to the given file once it owns CLIPBOARD.
import sys
import tkinter as tk

ready = sys.argv[1]
root = tk.Tk()
root.withdraw()
root.selection_handle(lambda offset, length: "tk text"[int(offset):],
                      selection="CLIPBOARD", type="UTF8_STRING")
root.selection_handle(lambda offset, length: "1 2 305419896 -1" if int(offset) == 0 else "",
                      selection="CLIPBOARD", type="application/x-numbers", format="INTEGER")
root.selection_own(selection="CLIPBOARD")
root.update()
with open(ready, "w") as f:
    f.write("ready")
root.mainloop()
