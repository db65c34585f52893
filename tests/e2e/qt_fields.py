#!/usr/bin/python3
"""A Qt5 window with a plain line edit and one in password mode.

usage: qt_fields.py DIR
Each edit's text is kept in DIR/<name>.txt; a line "focus <name>" on stdin moves the
keyboard focus there; DIR/ready appears once the window is shown.
"""
import os
import sys

from PyQt5.QtCore import QSocketNotifier, QTimer
from PyQt5.QtWidgets import QApplication, QLineEdit, QVBoxLayout, QWidget

DIR = sys.argv[1]
app = QApplication(sys.argv[:1])
window = QWidget()
window.setWindowTitle("vantrel-qt")
layout = QVBoxLayout(window)
edits = {}


def keep(name, edit):
    def save(*_):
        with open(os.path.join(DIR, name + ".txt.tmp"), "w", encoding="utf-8") as f:
            f.write(edit.text())
        os.replace(os.path.join(DIR, name + ".txt.tmp"), os.path.join(DIR, name + ".txt"))
    edit.textChanged.connect(save)
    save()
    edits[name] = edit
    layout.addWidget(edit)


keep("plain", QLineEdit())
password = QLineEdit()
password.setEchoMode(QLineEdit.Password)
keep("password", password)


def command():
    line = sys.stdin.readline()
    if not line:
        notifier.setEnabled(False)  # no more commands; the window stays until terminated
        return
    words = line.split()
    if words[:1] == ["focus"]:
        window.activateWindow()
        edits[words[1]].setFocus()
    sys.stdout.write("done\n")
    sys.stdout.flush()


notifier = QSocketNotifier(sys.stdin.fileno(), QSocketNotifier.Read)
notifier.activated.connect(command)
window.show()
QTimer.singleShot(300, lambda: open(os.path.join(DIR, "ready"), "w").close())
app.exec_()
