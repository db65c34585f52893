# A Tk text entry for the X11 tests: it writes its text to a file at every change, and
# "ready" to <file>.ready once it has focus. Ctrl+V pastes from CLIPBOARD. An optional third
# argument sets the window class (the application id a blacklist names).
import os
import sys
import tkinter as tk

out, title = sys.argv[1], sys.argv[2]
root = tk.Tk(className=sys.argv[3]) if len(sys.argv) > 3 else tk.Tk()
root.title(title)
text = tk.StringVar()
entry = tk.Entry(root, textvariable=text, width=60)
entry.pack()


def write(*_):
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(text.get())
    os.replace(out + ".tmp", out)


text.trace_add("write", write)


def ready():
    entry.focus_force()
    with open(out + ".ready", "w") as f:
        f.write("ready")


root.after(300, ready)
root.mainloop()
