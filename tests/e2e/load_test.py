#!/usr/bin/python3
"""Load: a long text holding many triggers, typed by another X client (e2e_typist, through
XTEST, with a fixed key code per key as a keyboard has) into a GTK3 entry or text view (or a
Tk entry) at fixed intervals between keys, with short or long key holds. Each run passes when the widget ends with exactly the meant text
and the user's clipboard (a text and an image) is byte for byte what it was.

usage: load_test.py VANTREL CLIP_OWNER GTK_SINK TYPIST [--modes=keys,clipboard,mixed]
           [--intervals=50,30,10] [--holds=5,90] [--widgets=entry,view,tk] [--triggers=200]
           [--seed=N] [--sweep] [--whole]
Intervals and holds are in milliseconds; a hold longer than the interval overlaps the next
keys, as fast typists do. --whole is for speeds no one can keep up with: a run passes when
the widget holds the typed text with each trigger either replaced or left as typed (and a
trigger left is said in the log). --sweep goes from the slowest interval to the fastest for each
mode, hold and widget, stops at the first that does not come out exactly, and reports the
fastest that did. Runs inside tests/x11/run-under-xvfb.sh.
"""
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import read, wait_for  # noqa: E402

VANTREL, CLIP_OWNER, GTK_SINK, TYPIST = sys.argv[1:5]
# A Tk entry, for comparison with a toolkit that is not GTK.
TK_ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "x11", "tk_entry.py")

KEYS = [(";ks", "Best regards, Ann"), (";kp", "Hello, World! (1+2)*3 = 9 \"q\" ~"),
        (";kl", "a longer keys-mode line of forty chars."), (";kx", "x")]
CLIPBOARD = [(";cs", "pasted text"), (";cu", "1 Main St, 台北市 😀"),
             (";cl", "a clipboard line of sixty characters, typed by nobody at all."),
             (";cx", "y")]
SNIPPETS = {"keys": KEYS, "clipboard": CLIPBOARD, "mixed": KEYS + CLIPBOARD}

# The keys-mode snippets say so; the others take the global default.
CONFIG = ("settings:\n  default_mode: clipboard\n  keys_max_length: 64\nsnippets:\n" +
          "".join('  - trigger: "%s"\n    replace: "%s"\n    mode: keys\n'
                  % (t, r.replace('"', '\\"')) for t, r in KEYS) +
          "".join('  - trigger: "%s"\n    replace: "%s"\n' % (t, r) for t, r in CLIPBOARD))

WORDS = ("the of and to in is it you that he was for on are with as his they be at one have "
         "this from or had by word but what some we can out other were all there when up use "
         "your how said an each she which do their time if will way about many then them "
         "write would like so these her long make thing see him two has look more day could "
         "go come did number sound no most people my over know water than call first who "
         "may down side been now find").split()

KEY_NAMES = {";": "semicolon", " ": "space", ",": "comma", ".": "period"}


def compose(snippets, count, seed):
    """A text holding `count` triggers: after a space, glued to a word, back to back, and
    followed at once by the next word. Returns (typed, meant, spans) where spans lists each
    trigger's (start, end) in `meant`, the trigger and where it starts in `typed`."""
    rng = random.Random(seed)
    typed, meant, spans = [], [], []
    length = typed_length = 0
    placed = 0

    def put(keys, shown, trigger=None):
        nonlocal length, typed_length
        typed.append(keys)
        meant.append(shown)
        if trigger:
            spans.append((length, length + len(shown), trigger, typed_length))
        length += len(shown)
        typed_length += len(keys)

    while placed < count:
        text = " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 2)))
        text += "" if rng.random() < 0.3 else " "  # glued to the word before, or not
        put(text, text)
        for _ in range(2 if rng.random() < 0.2 and placed + 2 <= count else 1):
            trigger, replacement = rng.choice(snippets)
            put(trigger, replacement, trigger)
            placed += 1
        after = rng.choice(["", " ", ", ", ". "])
        put(after, after)
    put(" end", " end")
    return "".join(typed), "".join(meant), spans


def schedule(text, interval, hold):
    """The typist's schedule: each key pressed `interval` ms after the one before and held
    `hold` ms (released earlier when the same key comes again)."""
    events = []
    for i, c in enumerate(text):
        name = KEY_NAMES.get(c, c)
        down = i * interval
        up = down + hold
        nxt = text.find(c, i + 1)
        if nxt != -1:
            up = min(up, nxt * interval - min(1.0, interval / 4))
        events += [(down, 1, name), (up, 0, name)]
    events.sort()
    return "".join("%.3f %s %s\n" % (at, "d" if press else "u", name)
                   for at, press, name in events)


def type_text(text, interval, hold):
    """Types `text` and returns the measured interval between keys in ms."""
    done = subprocess.run([TYPIST], input=schedule(text, interval, hold), text=True,
                          stdout=subprocess.PIPE, check=True)
    took = float(done.stdout) - hold  # the last key's hold
    return took / max(1, len(text) - 1)


def clipboard(target):
    return subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target],
                          capture_output=True, timeout=5).stdout


def first_difference(got, meant, typed, spans):
    at = next((i for i, (a, b) in enumerate(zip(got, meant)) if a != b),
              min(len(got), len(meant)))
    # The last trigger that starts before the difference, and what was typed from it on.
    near = [(n, s) for n, s in enumerate(spans) if s[0] <= at] or [(0, spans[0])]
    n, (start, _, trigger, typed_at) = near[-1]
    start = min(start, max(0, at - 20))
    return ("differs at %d of %d (meant %d), at or after trigger #%d (%s):\n"
            "      typed %r\n      got   %r\n      meant %r" % (
                at, len(got), len(meant), n + 1, trigger, typed[typed_at:typed_at + 40],
                got[start:at + 40], meant[start:at + 40]))


def replaced_or_left(got, typed, meant, spans):
    """How many triggers `got` holds replaced, when it is `typed` with each trigger either
    replaced (as in `meant`) or left as typed and nothing else changed; else None."""
    at = typed_at = 0
    replaced = 0
    for start, end, trigger, trigger_at in spans:
        plain = typed[typed_at:trigger_at]
        if not got.startswith(plain, at):
            return None
        at += len(plain)
        replacement = meant[start:end]
        if got.startswith(replacement, at):
            at += len(replacement)
            replaced += 1
        elif got.startswith(trigger, at):
            at += len(trigger)
        else:
            return None
        typed_at = trigger_at + len(trigger)
    return replaced if got[at:] == typed[typed_at:] else None


class Run:
    """One `vantrel run`, one user's clipboard owner and one GTK widget, in a home of their
    own."""

    def __init__(self, widget):
        self.processes = []
        self.home = tempfile.mkdtemp(prefix="vantrel-load-")
        try:
            self.start_all(widget)
        except Exception:
            self.close()
            raise

    def start_all(self, widget):
        os.chmod(self.home, 0o700)
        conf = os.path.join(self.home, ".config", "vantrel")
        os.makedirs(conf, mode=0o700)
        with open(os.path.join(conf, "config.yaml"), "w", encoding="utf-8") as f:
            f.write(CONFIG)
        self.png = bytes([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]) + os.urandom(40000)
        self.text = "user's text ✓ ".encode() + os.urandom(8).hex().encode()
        for name, data in (("png", self.png), ("txt", self.text)):
            with open(os.path.join(self.home, name), "wb") as f:
                f.write(data)
        owner = self.start([CLIP_OWNER, "image/png=" + os.path.join(self.home, "png"),
                            "UTF8_STRING=" + os.path.join(self.home, "txt")],
                           stdout=subprocess.PIPE, text=True)
        assert owner.stdout.readline().strip() == "ready", "the clipboard owner did not start"
        self.log_path = os.path.join(self.home, "vantrel.log")
        log = open(self.log_path, "w")
        env = dict(os.environ, HOME=self.home, LANGUAGE="en", XDG_RUNTIME_DIR=self.home)
        self.vantrel = self.start([VANTREL, "run"], env=env, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        if not wait_for(lambda: "Started listening to the keyboard" in self.log(), 10):
            raise AssertionError("vantrel did not start listening:\n" + self.log())
        self.path = os.path.join(self.home, "widget.txt")
        if widget == "tk":
            self.start(["/usr/bin/python3", TK_ENTRY, self.path, "vantrel-tk"])
        else:
            self.start(["/usr/bin/python3", GTK_SINK, self.path, widget])
        if not wait_for(lambda: os.path.exists(self.path + ".ready"), 15):
            raise AssertionError("the GTK window did not come up")
        time.sleep(0.3)  # let the window manager's activation reach vantrel
        # The focus may still be settling (on a busy machine, a while): a first key proves
        # it is here.
        for _ in range(3):
            subprocess.run(["xdotool", "type", "q"], check=True)
            if wait_for(lambda: read(self.path), 3):
                break
        if read(self.path) != "q":
            raise AssertionError("the widget did not get the first key: %r" % read(self.path))

    def start(self, command, **kwargs):
        p = subprocess.Popen(command, **kwargs)
        self.processes.append(p)
        return p

    def log(self):
        return read(self.log_path) or ""

    def clipboard_kept(self):
        return wait_for(lambda: clipboard("UTF8_STRING") == self.text and
                        clipboard("image/png") == self.png, 5)

    def close(self):
        for p in reversed(self.processes):
            p.send_signal(signal.SIGTERM)
        for p in self.processes:
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def run_once(mode, interval, hold, widget, triggers, seed, whole=False):
    """Returns (exact, measured interval, what differed, number of keys typed); with `whole`,
    exact means each trigger replaced or left, and what differed says how many were."""
    typed, meant, spans = compose(SNIPPETS[mode], triggers, seed)
    meant = "q" + meant
    spans = [(a + 1, b + 1, t, k) for a, b, t, k in spans]
    try:
        run = Run(widget)
    except AssertionError as e:
        # A desktop too busy to settle the focus in time; the next start usually is not.
        print("load: starting again (%s)" % str(e).splitlines()[0])
        run = Run(widget)
    try:
        measured = type_text(typed, interval, hold)
        # Replacements may still be going in after the last key; then the text stays put.
        wait_for(lambda: read(run.path) == meant, 20, interval=0.2)
        time.sleep(1.0)  # a late correction would show by now
        problems = []
        got = read(run.path) or ""
        if whole:
            # The widget's own "q" stands where a trigger's typed text starts at 0.
            replaced = replaced_or_left(got[1:], typed, meant[1:],
                                        [(a - 1, b - 1, t, k) for a, b, t, k in spans])
            if replaced is None:
                problems.append("not the typed text with each trigger replaced or left: " +
                                first_difference(got, meant, typed, spans))
            elif replaced < len(spans) and "left as typed" not in run.log():
                problems.append("%d of %d triggers left without a word in the log" % (
                    len(spans) - replaced, len(spans)))
            else:
                print("load: %d of %d triggers replaced, the rest left as typed" % (
                    replaced, len(spans)))
        elif got != meant:
            problems.append(first_difference(got, meant, typed, spans))
        if not run.clipboard_kept():
            problems.append("the user's clipboard changed: text %r, image %s" % (
                clipboard("UTF8_STRING"), "same" if clipboard("image/png") == run.png
                else "%d bytes" % len(clipboard("image/png"))))
        if problems and run.vantrel.poll() is not None:
            problems.append("vantrel ended:\n" + run.log())
        elif problems:
            problems.append("vantrel said, last:\n      " +
                            "\n      ".join(run.log().splitlines()[-12:]))
        return not problems, measured, "\n    ".join(problems), len(typed)
    finally:
        run.close()


def numbers(name, default):
    for a in sys.argv:
        if a.startswith("--%s=" % name):
            return [int(v) for v in a.split("=", 1)[1].split(",")]
    return default


def words(name, default):
    for a in sys.argv:
        if a.startswith("--%s=" % name):
            return a.split("=", 1)[1].split(",")
    return default


def main():
    modes = words("modes", ["keys", "clipboard"])
    intervals = sorted(numbers("intervals", [50, 30, 10]), reverse=True)
    holds = numbers("holds", [5, 90])
    widgets = words("widgets", ["entry", "view"])
    triggers = numbers("triggers", [200])[0]
    seed = numbers("seed", [1])[0]
    sweep = "--sweep" in sys.argv
    whole = "--whole" in sys.argv
    passed = failed = 0
    fastest = {}
    for mode in modes:
        for hold in holds:
            for widget in widgets:
                best = None
                for interval in intervals:
                    start = time.monotonic()
                    exact, measured, problems, keys = run_once(mode, interval, hold, widget,
                                                               triggers, seed, whole)
                    print("load: %s mode, %s, hold %d ms, %d keys at %.1f ms per key (asked %d), "
                          "%d triggers: %s (%.0f s)" % (
                              mode, widget, hold, keys, measured, interval, triggers,
                              "exact" if exact else "FAILED\n    " + problems,
                              time.monotonic() - start))
                    sys.stdout.flush()
                    if exact:
                        passed += 1
                        best = measured
                    else:
                        failed += 1
                        if sweep:
                            break
                fastest[(mode, hold, widget)] = best
    if sweep:
        for (mode, hold, widget), best in fastest.items():
            print("sweep: %s mode, hold %d ms, %s: fastest exact interval %s" % (
                mode, hold, widget, "%.1f ms" % best if best else "none"))
        return 0
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
