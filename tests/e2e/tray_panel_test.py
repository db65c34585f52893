#!/usr/bin/python3
"""A real panel draws the tray item: gtk-sni-tray-standalone as a bar along the top of a
private X display, `vantrel run` registering with the watcher, and screenshots read where
the item must be. The screenshots are kept in OUT_DIR for a person to look at.

usage: tray_panel_test.py VANTREL OUT_DIR
Runs inside tests/x11/run-under-xvfb.sh (Xvfb, openbox, session bus).
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import functools

import e2e_support  # noqa: E402

wait_for = functools.partial(e2e_support.wait_for, interval=0.1)


VANTREL, OUT_DIR = sys.argv[1:3]
BAR = 32          # the bar's height, along the top edge
STRIP = (240, BAR)  # where the first items go (--beginning)
BACKGROUND = (0x20, 0x20, 0x20)




def pixels(width, height, x=0, y=0):
    raw = subprocess.run(["import", "-silent", "-window", "root", "-crop",
                          "%dx%d+%d+%d" % (width, height, x, y), "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


def screenshot(name):
    path = os.path.join(OUT_DIR, name)
    subprocess.run(["import", "-silent", "-window", "root", path], check=True)
    return path


def item_pixels():
    """(x, y, brightness) of every pixel of the strip that is not the bar's background."""
    width, height = STRIP
    out = []
    for i, p in enumerate(pixels(width, height)):
        if max(abs(a - b) for a, b in zip(p, BACKGROUND)) > 24:
            out.append((i % width, i // width, sum(p) // 3))
    return out


def has_owner(name):
    out = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                          "--object-path", "/org/freedesktop/DBus", "--method",
                          "org.freedesktop.DBus.NameHasOwner", name],
                         capture_output=True, text=True).stdout
    return "true" in out


def main():
    procs = []
    home = tempfile.mkdtemp(prefix="vantrel-panel-")
    os.chmod(home, 0o700)
    try:
        procs.append(subprocess.Popen(["status-notifier-watcher"], stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL))
        assert wait_for(lambda: has_owner("org.kde.StatusNotifierWatcher")), "no watcher"
        panel_log = open(os.path.join(home, "panel.log"), "w")
        procs.append(subprocess.Popen(["gtk-sni-tray-standalone", "--top", "--beginning",
                                       "--size", str(BAR), "--color", "#202020"],
                                      stdout=panel_log, stderr=subprocess.STDOUT))
        assert wait_for(lambda: pixels(1, 1, 640, 2)[0] == BACKGROUND, 15), "the bar is not drawn"
        assert item_pixels() == [], "the bar is not empty before vantrel runs"

        log_path = os.path.join(home, "vantrel.log")
        env = dict(os.environ, HOME=home, LANGUAGE="en", XDG_RUNTIME_DIR=home)
        vantrel = subprocess.Popen([VANTREL, "run"], env=env, stdout=open(log_path, "w"),
                                   stderr=subprocess.STDOUT)
        procs.append(vantrel)

        drawn = wait_for(lambda: len(item_pixels()) > 40 and item_pixels(), 15)
        shot = screenshot("tray-panel.png")
        assert drawn, "no item drawn in the bar (see %s)" % shot
        xs = [x for x, _, _ in drawn]
        assert max(xs) < 3 * BAR, "the item is not at the start of the bar: %r" % (xs,)
        bright = max(b for _, _, b in drawn)
        print("item drawn: %d pixels, x %d..%d, brightest %d; %s"
              % (len(drawn), min(xs), max(xs), bright, shot))

        # Paused: the dimmed picture is what the panel shows.
        vantrel.send_signal(signal.SIGUSR1)
        dimmed = wait_for(lambda: item_pixels() and
                          max(b for _, _, b in item_pixels()) < bright - 40, 10)
        shot = screenshot("tray-panel-paused.png")
        assert dimmed, "the item does not look dimmed when paused (see %s)" % shot
        vantrel.send_signal(signal.SIGUSR1)
        assert wait_for(lambda: max(b for _, _, b in item_pixels()) >= bright - 8, 10), \
            "the item does not come back when resumed"

        # Its menu opens under it.
        below = (300, 300, 0, BAR)
        before = pixels(*below)
        x = (min(xs) + max(xs)) // 2
        subprocess.run(["xdotool", "mousemove", str(x), str(BAR // 2), "click", "1"], check=True)
        opened = wait_for(lambda: pixels(*below) != before, 10)
        shot = screenshot("tray-panel-menu.png")
        assert opened, "no menu opened under the item (see %s)" % shot
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        print("PASS")
        return 0
    finally:
        for p in reversed(procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
