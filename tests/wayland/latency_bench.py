#!/usr/bin/python3
"""Expansion latency on Wayland: the real `vantrel run` on a private headless sway, a native
GTK3 entry, and the user's keyboard as a virtual keyboard of the test's own (the typist).
The same cases as tests/e2e/latency_bench.py on X11 in an entry that takes keys only, then in
one that speaks text-input-v3 (replaced in one step), each from the trigger's last key (the
compositor has it) to the replacement complete in the entry; and a plain key with Vantrel
and after it quit, whose difference is what passing each key on costs.

usage: latency_bench.py VANTREL TYPIST GTK_ENTRY [--runs=N]
Runs inside tests/wayland/run-under-sway.sh (`make bench-latency-wayland`).
"""
import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "e2e"))
import e2e_wayland_test as wayland  # noqa: E402
from e2e_support import read, wait_for  # noqa: E402
from latency_bench import CLIP, CONFIG, KEYS, report  # noqa: E402

RUNS = next((int(a.split("=", 1)[1]) for a in sys.argv if a.startswith("--runs=")), 30)


def main():
    os.environ["LIFETIME"] = "3600"  # the test entries close after a minute otherwise
    session = wayland.Session(config=CONFIG % (30, *KEYS, *CLIP))
    entry = session.entry()  # takes keys only: typed, erased and pasted
    shown = ""

    def until_shown(text):
        wait_for(lambda: read(entry) == text, 5, interval=0.0002)
        if read(entry) != text:
            raise SystemExit("latency_bench: entry shows %r, expected %r" % (read(entry), text))
        return time.monotonic()

    def press_last(text, result):
        """Types `text` but its last key, then the last key; the time from the compositor
        having it to the entry showing `result`."""
        nonlocal shown
        if len(text) > 1:
            session.type(text[:-1])
            shown += text[:-1]
            until_shown(shown)
        time.sleep(0.05)
        shown = result
        session.type(text[-1], 0)
        start = time.monotonic()
        return until_shown(shown) - start

    def expansion(trigger, replacement):
        time.sleep(0.35)  # the previous clipboard expansion has put the clipboard back
        typed = " " + trigger
        return press_last(typed, shown + " " + replacement)

    def plain():
        time.sleep(0.1)
        return press_last("x", shown + "x")

    try:
        rows = [("plain key (no expansion)", [plain() for _ in range(RUNS)])]
        rows.append(("keys mode, 20 characters", [expansion(*KEYS) for _ in range(RUNS)]))
        rows.append(("clipboard mode, defaults", [expansion(*CLIP) for _ in range(RUNS)]))
        # An entry that speaks text-input-v3: both modes replaced in one step.
        entry, shown = session.entry(text_input=True), ""
        rows.append(("text-input-v3, keys snippet", [expansion(*KEYS) for _ in range(RUNS)]))
        rows.append(("text-input-v3, clipboard snippet",
                     [expansion(*CLIP) for _ in range(RUNS)]))
        session.quit()
        rows.append(("plain key, Vantrel not running", [plain() for _ in range(RUNS)]))
    finally:
        session.close()
    report("Wayland, %d runs each, from the last key reaching the compositor to the entry's "
           "change" % RUNS, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
