#!/usr/bin/python3
"""Two Tk windows of one process, titled "tk-one" and "tk-two", each with an entry whose
text is kept in DIR/<title>.txt. Tk never speaks AT-SPI: only the window change shows.

usage: tk_windows.py DIR
"""
import os
import sys
import tkinter as tk

DIR = sys.argv[1]
root = tk.Tk()
windows = [root, tk.Toplevel(root)]
for window, title in zip(windows, ("tk-one", "tk-two")):
    window.title(title)
    text = tk.StringVar()
    entry = tk.Entry(window, textvariable=text, width=40)
    entry.pack()
    # Activating a window gives its entry the keys.
    window.bind("<FocusIn>",
                lambda e, w=window, entry=entry: entry.focus_set() if e.widget is w else None)

    def write(*_, text=text, title=title):
        with open(os.path.join(DIR, title + ".txt.tmp"), "w", encoding="utf-8") as f:
            f.write(text.get())
        os.replace(os.path.join(DIR, title + ".txt.tmp"), os.path.join(DIR, title + ".txt"))

    text.trace_add("write", write)
    write()
root.after(300, lambda: open(os.path.join(DIR, "ready"), "w").close())
root.mainloop()
