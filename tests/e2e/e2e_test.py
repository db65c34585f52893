#!/usr/bin/python3
"""End-to-end: the real `vantrel run` on a private X display, real X clients, and a test
that types as the user through XTEST from its own connection (xdotool).

usage: e2e_test.py VANTREL CLIP_OWNER TK_ENTRY [--latency | --idle | --typing]
Runs inside tests/x11/run-under-xvfb.sh (Xvfb, openbox, session bus).
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from e2e_support import read, run_cases, wait_for  # noqa: E402


VANTREL, CLIP_OWNER, TK_ENTRY = sys.argv[1:4]
LATENCY = "--latency" in sys.argv
IDLE = "--idle" in sys.argv
TYPING = "--typing" in sys.argv

CONFIG = """settings:
  default_mode: clipboard
apps:
  blacklist:
    - Blocked
snippets:
  - trigger: ";sig"
    replace: Best regards, Ann
    mode: keys
  - trigger: ";addr"
    replace: "1 Main St, 台北市 😀"
  - trigger: ";city"
    replace: "台北市 Taipei"
  - trigger: ";loop"
    replace: "again ;loop and again"
    mode: keys
  - trigger: ";punct"
    replace: "Hello, World! (1+2)*3 = 9; \\"quoted\\" ~"
    mode: keys
"""






def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


class Session:
    """One `vantrel run` with its own home and configuration."""

    def __init__(self, config=CONFIG):
        self.home = tempfile.mkdtemp(prefix="vantrel-e2e-")
        os.chmod(self.home, 0o700)
        self.dir = os.path.join(self.home, ".config", "vantrel")
        os.makedirs(self.dir, mode=0o700)
        self.config = os.path.join(self.dir, "config.yaml")
        self.write_config(config)
        self.log_path = os.path.join(self.home, "vantrel.log")
        env = dict(os.environ, HOME=self.home, LANGUAGE="en", XDG_RUNTIME_DIR=self.home)
        self.log_file = open(self.log_path, "w")
        self.process = subprocess.Popen([VANTREL, "run"], env=env, stdout=self.log_file,
                                        stderr=subprocess.STDOUT)
        self.entries = []
        if not wait_for(lambda: "Started listening to the keyboard" in self.log(), 10):
            raise AssertionError("vantrel did not start listening:\n" + self.log())

    def write_config(self, text):
        with open(self.config, "w", encoding="utf-8") as f:
            f.write(text)
        os.chmod(self.config, 0o600)

    def log(self):
        return read(self.log_path) or ""

    def entry(self, window_class="Entry"):
        path = os.path.join(self.home, "entry-%d.txt" % len(self.entries))
        p = subprocess.Popen(["/usr/bin/python3", TK_ENTRY, path, window_class, window_class])
        self.entries.append(p)
        if not wait_for(lambda: os.path.exists(path + ".ready"), 10):
            raise AssertionError("the entry did not come up")
        time.sleep(0.3)  # let the window manager's activation reach vantrel
        return path

    def close(self):
        for p in self.entries:
            p.terminate()
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError("vantrel did not end on SIGTERM")
        self.log_file.close()
        shutil.rmtree(self.home, ignore_errors=True)


def expect_text(path, expected, timeout=5.0):
    got = wait_for(lambda: read(path) == expected and read(path), timeout)
    if read(path) != expected:
        raise AssertionError("entry shows %r, expected %r" % (read(path), expected))
    return got


def clipboard(target):
    return subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target],
                          capture_output=True, timeout=5).stdout


# --- the cases

def test_keys_snippet(s):
    e = s.entry()
    xdotool("type", "--delay", "15", "hi ;sig")
    expect_text(e, "hi Best regards, Ann")


CASES = [tuple(a[len("--case="):].rsplit(":", 1)) for a in sys.argv if a.startswith("--case=")]
CASES = [(k, int(d)) for k, d in CASES]


def test_keys_typed_after_the_trigger_follow_the_replacement(s):
    # (keys, xdotool delay): the delay is about twice the interval between keys. ;city is a
    # clipboard snippet: a key typed while the application still fetches the pasted text
    # lands before it (Tk and GTK paste asynchronously). Not ;addr: Tk takes two Backspaces
    # to erase a character outside the BMP, and a correction may have to erase the paste.
    cases = CASES or [("1;sig23456", 60), ("1;sig23456", 20), ("a;sig;sig b", 40),
                      ("x;sig and more", 30), ("x;city and more", 30), ("1;city23456", 20),
                      ("a;city;sig b", 40)]
    for keys, delay in cases:
        e = s.entry()
        # The window manager may still be settling the focus: a first key proves it is here.
        xdotool("type", ".")
        expect_text(e, ".")
        meant = "." + (keys.replace(";sig", "Best regards, Ann")
                       .replace(";addr", "1 Main St, 台北市 😀").replace(";city", "台北市 Taipei"))
        xdotool("type", "--delay", str(delay), keys)
        try:
            expect_text(e, meant)
        except AssertionError as error:
            raise AssertionError("%s (typed %r at --delay %d)" % (error, keys, delay))
        s.entries[-1].terminate()  # kept: the next entry's file name counts them
        s.entries[-1].wait()
        time.sleep(0.3)


def test_clipboard_snippet_restores_the_users_clipboard(s):
    png = bytes([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 0xFF, 0x00, 0x7F])
    text = "user's text ✓".encode()
    files = os.path.join(s.home, "clip")
    os.makedirs(files)
    with open(os.path.join(files, "png"), "wb") as f:
        f.write(png)
    with open(os.path.join(files, "txt"), "wb") as f:
        f.write(text)
    owner = subprocess.Popen([CLIP_OWNER, "image/png=" + os.path.join(files, "png"),
                              "UTF8_STRING=" + os.path.join(files, "txt")],
                             stdout=subprocess.PIPE, text=True)
    assert owner.stdout.readline().strip() == "ready"
    e = s.entry()
    xdotool("type", "--delay", "15", "at ;addr")
    expect_text(e, "at 1 Main St, 台北市 😀")
    # The restore comes after the paste: wait until the original owner has lost the
    # clipboard to us and the contents are back.
    ok = wait_for(lambda: clipboard("image/png") == png and clipboard("UTF8_STRING") == text, 5)
    owner.terminate()
    assert ok, "clipboard after the expansion: %r / %r" % (clipboard("image/png"),
                                                           clipboard("UTF8_STRING"))


def test_replacement_containing_its_trigger_does_not_loop(s):
    e = s.entry()
    xdotool("type", "--delay", "15", ";loop")
    expect_text(e, "again ;loop and again")
    time.sleep(0.5)
    assert read(e) == "again ;loop and again", read(e)


def test_blacklisted_application(s):
    e = s.entry("Blocked")
    xdotool("type", "--delay", "15", ";sig")
    expect_text(e, ";sig")
    time.sleep(0.5)
    assert read(e) == ";sig"


def test_reload(s):
    e = s.entry()
    s.write_config("snippets:\n  - trigger: \";new\"\n    replace: fresh\n    mode: keys\n")
    s.process.send_signal(signal.SIGHUP)
    assert wait_for(lambda: "Loaded config: 1 snippets" in s.log(), 5), s.log()
    xdotool("type", "--delay", "15", ";sig ;new")
    expect_text(e, ";sig fresh")


def test_dvorak(s):
    subprocess.run(["setxkbmap", "dvorak"], check=True)
    try:
        time.sleep(0.5)
        e = s.entry()
        # Keys mode types capitals and punctuation through the Dvorak keymap; the paste
        # uses Dvorak's own "v" key. One expansion at a time: keys typed during an
        # expansion are the type-ahead case reported below.
        xdotool("type", "--delay", "15", ";punct")
        expect_text(e, "Hello, World! (1+2)*3 = 9; \"quoted\" ~")
        xdotool("type", "--delay", "15", " ;addr")
        expect_text(e, "Hello, World! (1+2)*3 = 9; \"quoted\" ~ 1 Main St, 台北市 😀")
    finally:
        subprocess.run(["setxkbmap", "us"], check=True)


KEY_NAMES = {";": "semicolon", " ": "space"}


def type_held(text, hold):
    """Types like a person: each key held `hold` seconds, released before the next."""
    for c in text:
        name = KEY_NAMES.get(c, c)
        xdotool("keydown", name)
        time.sleep(hold)
        xdotool("keyup", name)


def test_keys_held_like_a_person(s):
    # The expansion fires while the trigger's last key ("g") is still down, and the
    # replacement needs that same key.
    e = s.entry()
    type_held("x;sig", 0.09)
    expect_text(e, "xBest regards, Ann")


def start_other_instance(display=None):
    """A second `vantrel run` with a home and runtime directory of its own."""
    home = tempfile.mkdtemp(prefix="vantrel-e2e-other-")
    os.chmod(home, 0o700)
    env = dict(os.environ, HOME=home, LANGUAGE="en", XDG_RUNTIME_DIR=home)
    if display:
        env["DISPLAY"] = display
    log = os.path.join(home, "vantrel.log")
    with open(log, "w") as out:
        p = subprocess.Popen([VANTREL, "run"], env=env, stdout=out, stderr=subprocess.STDOUT)
    return p, home, log


def test_one_expander_per_display(s):
    other, home, log = start_other_instance()
    try:
        try:
            status = other.wait(10)
        except subprocess.TimeoutExpired:
            other.kill()
            other.wait()
            raise AssertionError("a second instance on the display kept running:\n" + read(log))
        assert status == 1, status
        assert read(log) == "[vantrel] Vantrel is already running\n", read(log)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    e = s.entry()
    xdotool("type", "--delay", "15", "x;sig")
    expect_text(e, "xBest regards, Ann")  # expanded once


def test_display_gone_ends_run_mode(s):
    # A display of our own, so that the test's display stays.
    fd_read, fd_write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(fd_write), "-screen", "0", "640x480x24",
                             "-nolisten", "tcp"], pass_fds=[fd_write], stderr=subprocess.DEVNULL)
    os.close(fd_write)
    with os.fdopen(fd_read) as f:
        display = ":" + f.readline().strip()
    other, home, log = start_other_instance(display)
    try:
        # Start-up is over once its last line (no tray here) is out; only then is the next
        # line the one the loss gives.
        assert wait_for(lambda: "Started listening to the keyboard" in (read(log) or "")
                        and "No tray is available" in (read(log) or ""), 10), read(log)
        started = read(log)
        xvfb.terminate()
        xvfb.wait(5)
        try:
            status = other.wait(10)
        except subprocess.TimeoutExpired:
            other.kill()
            raise AssertionError("run mode lingered after its display went:\n" + read(log))
        assert status == 1, status
        assert read(log)[len(started):] == \
            "[vantrel] Lost the connection to the X display; Vantrel stops\n", read(log)
        # The lock went with the process: the next start in the same directory is not refused.
        env = dict(os.environ, HOME=home, LANGUAGE="en", XDG_RUNTIME_DIR=home, DISPLAY=display)
        again = subprocess.Popen([VANTREL, "run"], env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True)
        time.sleep(1.0)
        again.terminate()
        out = again.communicate(5)[0]
        assert "already running" not in out, out
    finally:
        if xvfb.poll() is None:
            xvfb.kill()
        if other.poll() is None:
            other.kill()
        shutil.rmtree(home, ignore_errors=True)


def test_a_display_that_appears_later_is_taken_up(s):
    # A display number nobody serves yet; run mode starts without it and polls.
    n = next(n for n in range(80, 200) if not os.path.exists("/tmp/.X11-unix/X%d" % n)
             and not os.path.exists("/tmp/.X%d-lock" % n))
    display = ":%d" % n
    other, home, log = start_other_instance(display)
    xvfb = None
    try:
        assert wait_for(lambda: "Two permissions are required." in (read(log) or ""), 10), \
            read(log)
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "640x480x24", "-nolisten",
                                 "tcp"], stderr=subprocess.DEVNULL)
        assert wait_for(lambda: "Started listening to the keyboard" in (read(log) or ""), 15), \
            read(log)
        assert "[vantrel] A display is available; starting on it\n" in read(log), read(log)
        assert other.poll() is None, read(log)
    finally:
        if other.poll() is None:
            other.terminate()
            other.wait(5)
        if xvfb is not None and xvfb.poll() is None:
            xvfb.kill()
            xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


def measure_latency(s):
    """Median time from the trigger's last key press to the replacement complete in the
    entry, 50 times per mode, in one entry. The typing tool's own start-up and the entry's
    update are measured alone (a plain key, no expansion) and reported beside it."""
    e = s.entry()
    expected = ""

    def timed(keys, final):
        start = time.monotonic()
        xdotool("type", keys)
        wait_for(lambda: read(e) == final, 5, interval=0.0005)
        if read(e) != final:
            raise AssertionError("entry shows %r, expected %r" % (read(e), final))
        return time.monotonic() - start

    def run(trigger, replacement, times):
        nonlocal expected
        samples = []
        for _ in range(times):
            time.sleep(0.3)  # the previous expansion's clipboard restore is over
            xdotool("type", "--delay", "15", " " + trigger[:-1])
            expected += " " + trigger[:-1]
            wait_for(lambda: read(e) == expected, 5)
            expected = expected[: -(len(trigger) - 1)] + replacement
            samples.append(timed(trigger[-1], expected))
        return statistics.median(samples) * 1000

    baseline_samples = []
    for _ in range(20):
        expected += "x"
        baseline_samples.append(timed("x", expected))
    baseline = statistics.median(baseline_samples) * 1000
    keys = run(";abcd", "twenty characters ok", 50)
    clip = run(";clip", "pasted text", 50)
    keys_floor = (5 + 20) * 2.0
    clip_floor = 5 * 2.0 + 30 + 2.0
    print("latency: plain key through the typing tool and the entry (no expansion): %.1f ms" % baseline)
    print("latency: keys mode median %.1f ms, %.1f ms beyond the plain key (floor %.1f ms, %.2fx)"
          % (keys, keys - baseline, keys_floor, (keys - baseline) / keys_floor))
    print("latency: clipboard mode median %.1f ms, %.1f ms beyond the plain key (floor %.1f ms, %.2fx)"
          % (clip, clip - baseline, clip_floor, (clip - baseline) / clip_floor))


def measure_typing(s):
    """Back-to-back expansions typed at several speeds: for each mode, the fastest measured
    interval between keys at which the entry ends exactly as meant."""
    words = ["w%d" % i for i in range(20)]
    for trigger, replacement in ((";abcd", "twenty characters ok"), (";clip", "pasted text")):
        fastest = None
        for delay in (300, 200, 120, 80, 60, 40, 20):
            e = s.entry()
            time.sleep(0.5)
            keys = " ".join(w + trigger for w in words) + " "
            meant = " ".join(w + replacement for w in words) + " "
            start = time.monotonic()
            xdotool("type", "--delay", str(delay), keys)
            interval = (time.monotonic() - start) * 1000 / len(keys)
            ok = wait_for(lambda: read(e) == meant, 5)
            got = read(e) or ""
            at = next((i for i, (a, b) in enumerate(zip(got, meant)) if a != b),
                      min(len(got), len(meant)))
            print("typing: %s mode, %.0f ms per key: %s" % (
                "keys" if trigger == ";abcd" else "clipboard", interval,
                "exact" if ok else "differs at %d: %r, meant %r" % (
                    at, got[max(0, at - 20):at + 30], meant[max(0, at - 20):at + 30])))
            sys.stdout.flush()
            s.entries[-1].terminate()  # kept: the next entry's file name counts them
            time.sleep(0.5)
            if not ok:
                break
            fastest = interval
        print("typing: fastest exact interval: %s" % ("%.0f ms" % fastest if fastest else "none"))


LATENCY_CONFIG = """snippets:
  - trigger: ";abcd"
    replace: twenty characters ok
    mode: keys
  - trigger: ";clip"
    replace: pasted text
    mode: clipboard
"""


def measure_idle(seconds=60):
    """CPU time and resident memory of `vantrel run` with 10,000 snippets, left alone."""
    lines = ["snippets:"]
    for i in range(10000):
        lines += ['  - trigger: ";s%05d"' % i, "    replace: Replacement number %d, {{date}}" % i]
    s = Session("\n".join(lines) + "\n")
    try:
        def cpu_seconds():
            with open("/proc/%d/stat" % s.process.pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

        def rss_mb():
            with open("/proc/%d/status" % s.process.pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1]) / 1024.0
        time.sleep(2)
        before = cpu_seconds()
        time.sleep(seconds)
        used = cpu_seconds() - before
        print("idle: %d s with 10,000 snippets: %.2f s CPU (%.3f%%), resident %.1f MB"
              % (seconds, used, 100.0 * used / seconds, rss_mb()))
    finally:
        s.close()


def main():
    only = [a[len("--only="):] for a in sys.argv if a.startswith("--only=")]
    if IDLE:
        measure_idle()
        return 0
    cases = [test_keys_snippet, test_keys_typed_after_the_trigger_follow_the_replacement,
             test_clipboard_snippet_restores_the_users_clipboard,
             test_replacement_containing_its_trigger_does_not_loop,
             test_blacklisted_application, test_reload, test_dvorak,
             test_keys_held_like_a_person, test_one_expander_per_display,
             test_display_gone_ends_run_mode, test_a_display_that_appears_later_is_taken_up]
    if LATENCY or TYPING:
        s = Session(LATENCY_CONFIG)
        try:
            measure_latency(s) if LATENCY else measure_typing(s)
        finally:
            s.close()
        return 0
    chosen = [c for c in cases if not only or c.__name__ in only]
    _, failed = run_cases(chosen, lambda case: Session())
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
