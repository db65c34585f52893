#!/usr/bin/python3
"""End-to-end: the user's clipboard through clipboard expansions of the real `vantrel run`,
with clipboard owners that hang, trickle, never finish, answer garbage or go away.

usage: clipboard_e2e_test.py VANTREL CLIP_OWNER TK_ENTRY HOSTILE_OWNER [test_NAME...]
       clipboard_e2e_test.py VANTREL CLIP_OWNER TK_ENTRY HOSTILE_OWNER --figures [OLD_VANTREL]
Runs inside tests/x11/run-under-xvfb.sh. --figures prints the stall and memory per hostile
owner and the clipboard-mode latency (for OLD_VANTREL too, when given) instead of testing.
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support  # noqa: E402
import e2e_test as e2e  # noqa: E402  (reads VANTREL, CLIP_OWNER, TK_ENTRY from argv)

HOSTILE_OWNER = sys.argv[4]
SAVE_LIMIT = 8.0  # ClipboardInjector::saveLimits

CONFIG = """snippets:
  - trigger: ";addr"
    replace: "1 Main St, 台北市"
    mode: clipboard
"""

_xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XInternAtom.restype = ctypes.c_ulong
_xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_xlib.XGetSelectionOwner.restype = ctypes.c_ulong
_xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]


def clipboard_owner():
    display = _xlib.XOpenDisplay(None)
    owner = _xlib.XGetSelectionOwner(display, _xlib.XInternAtom(display, b"CLIPBOARD", 0))
    _xlib.XCloseDisplay(display)
    return owner


def peak_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def sanitized(pid):
    """AddressSanitizer's shadow memory and quarantine inflate the resident size."""
    with open("/proc/%d/maps" % pid) as f:
        return "libasan" in f.read()


def hostile(*args):
    owner = subprocess.Popen([HOSTILE_OWNER, *args], stdout=subprocess.PIPE, text=True)
    assert owner.stdout.readline().strip() == "ready"
    return owner


HOSTILE = [("hung", "40"), ("trickle",), ("endless",), ("frozen",), ("malformed",)]


def expand_over(s, owner_args):
    """Types a clipboard trigger while a hostile owner holds the clipboard; returns the time
    until the replacement showed, the peak resident size, and whether the owner kept it."""
    owner = hostile(*owner_args)
    try:
        before = clipboard_owner()
        e = s.entry()
        start = time.monotonic()
        e2e.xdotool("type", "--delay", "15", "at ;addr")
        e2e.expect_text(e, "at 1 Main St, 台北市", SAVE_LIMIT + 5)
        took = time.monotonic() - start
        time.sleep(0.3)
        return took, peak_mb(s.process.pid), clipboard_owner() == before and owner.poll() is None
    finally:
        owner.kill()
        owner.wait()


# A request without any answer for a second means a hung owner; typing the replacement
# takes well under a second more.
STALL_BOUND = {"hung": 1.5 + 1.0, "frozen": 1.5 + 1.0}


def test_hostile_owners_cost_one_bound_and_keep_their_clipboard():
    for args in HOSTILE:
        s = e2e.Session(CONFIG)
        try:
            took, peak, kept = expand_over(s, args)
            bound = STALL_BOUND.get(args[0], SAVE_LIMIT + 3)
            assert took < bound, "%s: the replacement took %.1f s" % (args[0], took)
            bound = (256 + 150) * (3 if sanitized(s.process.pid) else 1)
            assert peak < bound, "%s: peak resident %.0f MB" % (args[0], peak)
            assert kept, "%s: the owner lost its clipboard" % args[0]
            lines = [l for l in s.log().splitlines() if "typed the replacement instead" in l]
            assert len(lines) == 1, "%s: log %r" % (args[0], s.log())
        finally:
            s.close()


def test_malformed_owner_keeps_its_text():
    s = e2e.Session(CONFIG)
    owner = hostile("malformed")
    try:
        e = s.entry()
        e2e.xdotool("type", "--delay", "15", "at ;addr")
        e2e.expect_text(e, "at 1 Main St, 台北市", 5)
        assert e2e.clipboard("UTF8_STRING") == b"malformed owner's text"
    finally:
        owner.kill()
        s.close()


def test_an_owner_gone_in_the_middle_ends_the_save_at_once():
    s = e2e.Session(CONFIG)
    owner = hostile("vanish")
    try:
        e = s.entry()
        start = time.monotonic()
        e2e.xdotool("type", "--delay", "15", "at ;addr")
        e2e.expect_text(e, "at 1 Main St, 台北市", SAVE_LIMIT + 5)
        took = time.monotonic() - start
        assert took < 1.0 + 0.5, "the replacement took %.1f s" % took
        lines = [l for l in s.log().splitlines() if "went away while it was being saved" in l]
        assert len(lines) == 1, s.log()
    finally:
        owner.kill()
        owner.wait()
        s.close()


def test_keys_typed_during_a_stalled_save_follow_the_replacement():
    # The owner never answers: the save gives up after its deadline and the replacement is
    # typed instead, while the user kept typing all along, a keys-mode trigger among it.
    s = e2e.Session(CONFIG + '  - trigger: ";hi"\n    replace: Hello there\n    mode: keys\n')
    owner = hostile("hung", "40")
    try:
        before = clipboard_owner()
        e = s.entry()
        e2e.xdotool("type", "--delay", "15", "a;addr")
        e2e.xdotool("type", "--delay", "100", " b;hi c")
        e2e.expect_text(e, "a1 Main St, 台北市 bHello there c", SAVE_LIMIT + 8)
        time.sleep(0.5)  # nothing more arrives
        assert e2e.read(e) == "a1 Main St, 台北市 bHello there c", e2e.read(e)
        assert clipboard_owner() == before and owner.poll() is None, "the owner lost it"
        lines = [l for l in s.log().splitlines() if "typed the replacement instead" in l]
        assert len(lines) == 1, s.log()
    finally:
        owner.kill()
        owner.wait()
        s.close()


def test_sigterm_during_a_save_ends_promptly():
    s = e2e.Session(CONFIG)
    owner = hostile("hung", "40")
    try:
        s.entry()
        e2e.xdotool("type", "--delay", "15", ";addr")
        time.sleep(0.5)  # the save is waiting for the owner now
        start = time.monotonic()
        s.process.send_signal(signal.SIGTERM)
        s.process.wait(5)
        took = time.monotonic() - start
        assert took < 0.5, "SIGTERM took %.2f s" % took
    finally:
        owner.kill()
        s.close()


def test_clipboard_manager_keeps_the_users_clipboard():
    """Real clipboard managers watch every change; the user's text and image are back
    afterwards, and each manager's history is reported."""
    for manager in (["parcellite", "-n"], ["copyq", "--start-server"]):
        if not shutil.which(manager[0]):
            print("report: %s is not installed" % manager[0])
            continue
        s = e2e.Session(CONFIG)
        home = os.path.join(s.home, "manager")
        os.makedirs(home)
        m = subprocess.Popen(manager, env=dict(os.environ, HOME=home),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        owner = None
        try:
            time.sleep(3)  # the manager is watching
            files = os.path.join(s.home, "clip")
            os.makedirs(files)
            png = bytes([0x89, 0x50, 0x4E, 0x47, 0, 1, 2, 0xFF])
            text = "user's text ✓".encode()
            for name, data in (("png", png), ("txt", text)):
                with open(os.path.join(files, name), "wb") as f:
                    f.write(data)
            owner = subprocess.Popen([e2e.CLIP_OWNER, "image/png=" + os.path.join(files, "png"),
                                      "UTF8_STRING=" + os.path.join(files, "txt")],
                                     stdout=subprocess.PIPE, text=True)
            assert owner.stdout.readline().strip() == "ready"
            e = s.entry()
            e2e.xdotool("type", "--delay", "15", "at ;addr")
            e2e.expect_text(e, "at 1 Main St, 台北市")
            ok = e2e.wait_for(lambda: e2e.clipboard("image/png") == png and
                              e2e.clipboard("UTF8_STRING") == text, 5)
            assert ok, "%s: clipboard after the expansion: %r" % (
                manager[0], e2e.clipboard("UTF8_STRING"))
            if manager[0] == "copyq":
                history = [subprocess.run(["copyq", "read", str(i)], capture_output=True,
                                          env=dict(os.environ, HOME=home), timeout=5).stdout
                           for i in range(3)]
                print("report: copyq history after the expansion: %r" % history)
        finally:
            if owner:
                owner.kill()
            if manager[0] == "copyq":
                subprocess.run(["copyq", "exit"], env=dict(os.environ, HOME=home),
                               capture_output=True, timeout=10)
            m.kill()
            m.wait()
            s.close()


def user_clipboard(s):
    """A text + image owner, as an application the user copied from."""
    files = os.path.join(s.home, "clip")
    os.makedirs(files, exist_ok=True)
    png = bytes([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]) + os.urandom(600000)
    text = "user's text ✓".encode()
    for name, data in (("png", png), ("txt", text)):
        with open(os.path.join(files, name), "wb") as f:
            f.write(data)
    owner = subprocess.Popen([e2e.CLIP_OWNER, "image/png=" + os.path.join(files, "png"),
                              "UTF8_STRING=" + os.path.join(files, "txt")],
                             stdout=subprocess.PIPE, text=True)
    assert owner.stdout.readline().strip() == "ready"
    return owner, text, png


def keepers():
    return e2e_support.keepers(e2e.VANTREL)


def quit_and_check(s, text, png, quit_after):
    e = s.entry()
    e2e.xdotool("type", "--delay", "15", "at ;addr")
    quit_after(e)
    start = time.monotonic()
    s.process.send_signal(signal.SIGTERM)
    s.process.wait(5)
    took = time.monotonic() - start
    assert took < 0.5, "SIGTERM took %.2f s" % took
    assert e2e.clipboard("UTF8_STRING") == text, e2e.clipboard("UTF8_STRING")
    assert e2e.clipboard("image/png") == png, "the image changed"

    assert e2e.wait_for(lambda: len(keepers()) == 1, 3), "keepers: %r" % keepers()
    # Another client copies: the keeper steps aside and ends.
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=b"next", timeout=5)
    assert e2e.wait_for(lambda: not keepers(), 5), "the keeper stays after losing the clipboard"
    assert e2e.clipboard("UTF8_STRING") == b"next"


def test_after_quitting_the_users_clipboard_stays():
    s = e2e.Session(CONFIG)
    owner, text, png = user_clipboard(s)
    try:
        def after_the_expansion(e):
            e2e.expect_text(e, "at 1 Main St, 台北市")
            e2e.wait_for(lambda: e2e.clipboard("image/png") == png, 5)
        quit_and_check(s, text, png, after_the_expansion)
    finally:
        owner.kill()
        s.close()


def test_a_quit_during_an_expansion_restores_then_hands_over():
    s = e2e.Session(CONFIG.replace("snippets:", "settings:\n  restore_delay_ms: 3000\nsnippets:"))
    owner, text, png = user_clipboard(s)
    try:
        def during_the_restore_wait(e):
            e2e.expect_text(e, "at 1 Main St, 台北市")  # pasted; the restore is 3 s away
        quit_and_check(s, text, png, during_the_restore_wait)
    finally:
        owner.kill()
        s.close()


def figures(old_vantrel):
    """Per hostile owner: time until the replacement shows (given up after a while: an
    endless transfer grows without bound in builds without the cap), peak resident size,
    and how long SIGTERM then takes; then the clipboard-mode latency."""
    builds = [("after", e2e.VANTREL)] + ([("before", old_vantrel)] if old_vantrel else [])
    for name, binary in builds:
        e2e.VANTREL = binary
        for args in HOSTILE:
            s = e2e.Session(CONFIG)
            owner = hostile(*args)
            try:
                e = s.entry()
                e2e.xdotool("type", "--delay", "15", "at ;addr")
                start = time.monotonic()
                # Without the cap an endless transfer eats memory fast: watch it briefly.
                patience = 3 if args[0] == "endless" and name == "before" else SAVE_LIMIT + 4
                shown = e2e.wait_for(lambda: e2e.read(e) == "at 1 Main St, 台北市", patience)
                took = time.monotonic() - start
                peak = peak_mb(s.process.pid)
                kill_start = time.monotonic()
                s.process.send_signal(signal.SIGTERM)
                try:
                    s.process.wait(20)
                    term = "%.2f s" % (time.monotonic() - kill_start)
                except subprocess.TimeoutExpired:
                    s.process.kill()
                    s.process.wait()
                    term = "> 20 s (killed)"
                print("figure %s: %s owner: replacement %s after %.1f s, peak resident %.0f MB, "
                      "SIGTERM took %s, entry %r" % (name, args[0], "shown" if shown else
                                                     "NOT shown", took, peak, term, e2e.read(e)))
            finally:
                owner.kill()
                owner.wait()
                for p in s.entries:
                    p.terminate()
            sys.stdout.flush()
        s = e2e.Session(e2e.LATENCY_CONFIG)
        try:
            print("figure %s:" % name)
            e2e.measure_latency(s)
        finally:
            s.close()
        sys.stdout.flush()


def main():
    if "--figures" in sys.argv:
        rest = sys.argv[sys.argv.index("--figures") + 1:]
        figures(rest[0] if rest else None)
        return 0
    cases = [test_hostile_owners_cost_one_bound_and_keep_their_clipboard,
             test_malformed_owner_keeps_its_text,
             test_an_owner_gone_in_the_middle_ends_the_save_at_once,
             test_keys_typed_during_a_stalled_save_follow_the_replacement,
             test_sigterm_during_a_save_ends_promptly,
             test_clipboard_manager_keeps_the_users_clipboard,
             test_after_quitting_the_users_clipboard_stays,
             test_a_quit_during_an_expansion_restores_then_hands_over]
    chosen = [a for a in sys.argv[5:] if a.startswith("test_")]
    cases = [c for c in cases if not chosen or c.__name__ in chosen]
    failed = 0
    for case in cases:
        try:
            case()
            print("ok: " + case.__name__)
        except Exception:
            failed += 1
            print("FAILED: " + case.__name__)
            traceback.print_exc()
        sys.stdout.flush()
    print("%d passed, %d failed" % (len(cases) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
