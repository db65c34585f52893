#!/usr/bin/python3
"""Expansion latency on the test desktop: the real `vantrel run`, a Tk entry, and keys
pressed through XTEST from this process's own connection (no tool started per key). For
each case, the time from the trigger's last key press to the replacement complete in the
entry, and the same for a plain key (no expansion), which is the desktop's own share.

usage: latency_bench.py VANTREL TK_ENTRY [--runs=N] [--log=PATH]
--log keeps the expander's output (its log) in PATH.
Runs inside tests/x11/run-under-xvfb.sh (`make bench-latency`).
"""
import ctypes
import ctypes.util
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import read, wait_for  # noqa: E402

VANTREL, TK_ENTRY = sys.argv[1:3]
RUNS = next((int(a.split("=", 1)[1]) for a in sys.argv if a.startswith("--runs=")), 30)
LOG = next((a.split("=", 1)[1] for a in sys.argv if a.startswith("--log=")), None)

# Five-character triggers; keys mode types twenty characters (the pacing floor: 5 erases
# and 20 keys, 2 ms apart).
KEYS = (";abcd", "twenty characters ok")
CLIP = (";clip", "pasted text")
CONFIG = """settings:
  pre_paste_delay_ms: %d
snippets:
  - trigger: "%s"
    replace: "%s"
    mode: keys
  - trigger: "%s"
    replace: "%s"
    mode: clipboard
"""
KEY_NAMES = {";": "semicolon", " ": "space"}


class Keyboard:
    """Presses keys through XTEST as another client would: the expander takes them for the
    user's."""

    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise SystemExit("latency_bench: cannot open the display")

    def press(self, c):
        """One press and release; returns the moment the server had both."""
        keysym = self.x.XStringToKeysym(KEY_NAMES.get(c, c).encode())
        code = self.x.XKeysymToKeycode(self.display, keysym)
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x.XSync(self.display, 0)
        return time.monotonic()

    def type(self, text, interval=0.015):
        for c in text:
            self.press(c)
            time.sleep(interval)


class Session:
    def __init__(self, config):
        self.home = tempfile.mkdtemp(prefix="vantrel-latency-")
        os.chmod(self.home, 0o700)
        directory = os.path.join(self.home, ".config", "vantrel")
        os.makedirs(directory, mode=0o700)
        self.config = os.path.join(directory, "config.yaml")
        self.write_config(config)
        self.log_path = os.path.join(self.home, "vantrel.log")
        env = dict(os.environ, HOME=self.home, LANGUAGE="en", XDG_RUNTIME_DIR=self.home)
        with open(self.log_path, "w") as out:
            self.process = subprocess.Popen([VANTREL, "run"], env=env, stdout=out,
                                            stderr=subprocess.STDOUT)
        if not wait_for(lambda: "Started listening" in (read(self.log_path) or ""), 10):
            raise SystemExit("latency_bench: vantrel did not start:\n" + read(self.log_path))
        self.path = os.path.join(self.home, "entry.txt")
        self.entry = subprocess.Popen(["/usr/bin/python3", TK_ENTRY, self.path, "Entry"])
        if not wait_for(lambda: os.path.exists(self.path + ".ready"), 10):
            raise SystemExit("latency_bench: the entry did not come up")
        time.sleep(0.5)  # the window manager's activation reaches vantrel

    def write_config(self, text):
        with open(self.config, "w", encoding="utf-8") as f:
            f.write(text)
        os.chmod(self.config, 0o600)

    def reload(self, config):
        loads = (read(self.log_path) or "").count("Loaded config")
        self.write_config(config)
        self.process.send_signal(signal.SIGHUP)
        if not wait_for(lambda: (read(self.log_path) or "").count("Loaded config") > loads, 5):
            raise SystemExit("latency_bench: the reload was not taken")

    def close(self):
        self.entry.terminate()
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(5)
        if LOG:
            shutil.copyfile(self.log_path, LOG)
        shutil.rmtree(self.home, ignore_errors=True)


def percentile(samples, p):
    ordered = sorted(samples)
    return ordered[min(len(ordered) - 1, int(round(p / 100.0 * (len(ordered) - 1))))]


def report(title, rows):
    """Median and p90 of each row (name, seconds); expansions also beyond the first row's
    plain key."""
    base = statistics.median(rows[0][1]) * 1000
    print("latency: " + title)
    for name, samples in rows:
        median = statistics.median(samples) * 1000
        extra = "" if name.startswith("plain") else ", %.1f ms beyond the plain key" % (
            median - base)
        print("latency: %-38s median %6.1f ms, p90 %6.1f ms%s"
              % (name, median, percentile(samples, 90) * 1000, extra))


def main():
    keyboard = Keyboard()
    session = Session(CONFIG % (30, *KEYS, *CLIP))
    shown = ""

    def until_shown(text):
        # Short polls: the entry writes its file at every change.
        wait_for(lambda: read(session.path) == text, 5, interval=0.0002)
        if read(session.path) != text:
            raise SystemExit("latency_bench: entry shows %r, expected %r"
                             % (read(session.path), text))
        return time.monotonic()

    def plain_key():
        nonlocal shown
        time.sleep(0.1)
        shown += "x"
        start = keyboard.press("x")
        return until_shown(shown) - start

    def expansion(trigger, replacement):
        nonlocal shown
        time.sleep(0.35)  # the previous clipboard expansion has put the clipboard back
        keyboard.type(" " + trigger[:-1])
        shown += " " + trigger[:-1]
        until_shown(shown)
        time.sleep(0.05)
        shown = shown[: -(len(trigger) - 1)] + replacement
        start = keyboard.press(trigger[-1])
        return until_shown(shown) - start

    try:
        rows = [("plain key (no expansion)", [plain_key() for _ in range(RUNS)])]
        rows.append(("keys mode, 20 characters", [expansion(*KEYS) for _ in range(RUNS)]))
        rows.append(("clipboard mode, defaults", [expansion(*CLIP) for _ in range(RUNS)]))
        session.reload(CONFIG % (0, *KEYS, *CLIP))
        rows.append(("clipboard mode, pre_paste_delay_ms 0",
                     [expansion(*CLIP) for _ in range(RUNS)]))
    finally:
        session.close()
    report("%d runs each, from the last key press to the entry's change" % RUNS, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
