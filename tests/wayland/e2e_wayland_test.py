#!/usr/bin/python3
"""End-to-end on Wayland: the real `vantrel run` on a private headless sway, a native GTK3
Wayland entry, and the user's keyboard as a virtual keyboard of the test's own (fixed key
codes, typist). Plain typing arrives untouched (also fast, with keys held ~90 ms and
overlapping, and a held key repeats and stops), a keys snippet and a clipboard snippet
expand, and the user's clipboard (several types, from an owner of its own) is back afterwards
byte for byte, also once Vantrel has quit. An entry that speaks text-input-v3 (GTK's default
on sway) gets the replacement in one step: no Backspace, no clipboard, and keys typed right
after the trigger follow it in order; the others run with GTK's own input method, which does
not speak it.

usage: e2e_wayland_test.py VANTREL TYPIST GTK_ENTRY CLIP_OWNER
Runs inside tests/wayland/run-under-sway.sh with SWAY_XWAYLAND=1 (DISPLAY is XWayland's).
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from e2e_support import keepers, private_home, read, run_cases, wait_for  # noqa: E402

VANTREL, TYPIST, GTK_ENTRY, CLIP_OWNER = sys.argv[1:5]
TK_ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "x11", "tk_entry.py")

CONFIG = """settings:
  default_mode: clipboard
  keys_max_length: 1000
apps:
  blacklist:
    - vantrel-blocked-entry
snippets:
  - trigger: ";sig"
    replace: Best regards, Ann
    mode: keys
  - trigger: ";addr"
    replace: "1 Main St, 台北市 😀"
  - trigger: ";long"
    replace: "%s"
    mode: keys
""" % ("abcdefghij" * 40)
LONG = "abcdefghij" * 40  # at least 0.8 s of typing
MOVED_WHILE_TYPING = "Focus moved while the replacement was typed; stopped typing"


TAKEN = ("Another input method (IBus, Fcitx5…) holds this Wayland seat; Vantrel does not take it "
         "from it and cannot hear your typing in native Wayland windows.")


class Session:
    """The user's keyboard, one `vantrel run` with its own home, and GTK entries."""

    def __init__(self, other_input_method=False, config=CONFIG):
        self.home = private_home("vantrel-wayland-e2e-", config)
        self.entries = []
        self.process = None
        # The seat needs a keyboard before anything asks for its focus or grab.
        self.typist = subprocess.Popen(
            [TYPIST] + (["--hold-input-method"] if other_input_method else []),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self.typist.stdout.readline().strip() != "ready":
            raise AssertionError("the user's keyboard did not come up")
        self.log_path = os.path.join(self.home, "vantrel.log")
        self.log_file = open(self.log_path, "w")
        env = dict(os.environ, HOME=self.home, LANGUAGE="en")
        self.process = subprocess.Popen([VANTREL, "run"], env=env, stdout=self.log_file,
                                        stderr=subprocess.STDOUT)
        awaited = TAKEN if other_input_method else "Started listening to the keyboard"
        if not wait_for(lambda: awaited in self.log(), 15):
            raise AssertionError("vantrel did not say %r" % awaited)

    def log(self):
        return read(self.log_path) or ""

    def entry(self, app_id="vantrel-test-entry", text_input=False):
        """A GTK3 entry; with `text_input` it speaks text-input-v3 (GTK's own choice on sway),
        else it takes keys only (GTK's simple input method)."""
        out = os.path.join(self.home, "entry-%d.txt" % len(self.entries))
        env = dict(os.environ, OUT=out, APP_ID=app_id, GDK_BACKEND="wayland", NO_AT_BRIDGE="1",
                   GTK_IM_MODULE="gtk-im-context-simple")
        if text_input:
            del env["GTK_IM_MODULE"]
        self.entries.append(subprocess.Popen(["/usr/bin/python3", GTK_ENTRY], env=env))
        if not wait_for(lambda: os.path.exists(out + ".focused"), 15):
            raise AssertionError("the entry did not get the focus")
        time.sleep(0.3)  # let the activation reach vantrel
        return out

    def type(self, text, pacing_ms=15, hold_ms=None):
        """Keys `pacing_ms` apart; with `hold_ms`, each held that long (overlapping the next,
        as people type; unshifted characters only)."""
        timing = "%d" % pacing_ms if hold_ms is None else "%d/%d" % (pacing_ms, hold_ms)
        self.typist.stdin.write("%s %s\n" % (timing, text))
        self.typist.stdin.flush()
        if self.typist.stdout.readline().strip() != "ok":
            raise AssertionError("the user's keyboard stopped")

    def quit(self):
        """Ends vantrel as the user would; True when it ended on its own."""
        if self.process is None:
            return True
        self.process.send_signal(signal.SIGTERM)
        try:
            status = self.process.wait(5)
            # A sanitizer's report at exit shows as a failure status.
            assert status == 0, "vantrel ended with status %d:\n%s" % (status, self.log())
            return True
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return False
        finally:
            self.process = None

    def close(self):
        for p in self.entries:
            p.terminate()
            p.wait()
        ended = self.quit()
        self.typist.stdin.close()
        self.typist.wait(5)
        self.log_file.close()
        shutil.rmtree(self.home, ignore_errors=True)
        assert ended, "vantrel did not end on SIGTERM"


def expect_text(path, expected, timeout=5.0):
    wait_for(lambda: read(path) == expected, timeout)
    if read(path) != expected:
        raise AssertionError("entry shows %r, expected %r" % (read(path), expected))


def history(path):
    """Every text the entry showed, in order."""
    with open(path + ".history", encoding="utf-8") as f:
        return [json.loads(line) for line in f]


def backspaced(path):
    """The changes that took one character off the end: a Backspace's work."""
    texts = history(path)
    return [(a, b) for a, b in zip(texts, texts[1:]) if len(b) == len(a) - 1 and a.startswith(b)]


class ClipboardWatch:
    """Counts the clipboard's changes (wl-paste runs once for the contents it finds)."""

    def __init__(self, home):
        self.path = os.path.join(home, "clipboard-changes")
        open(self.path, "w").close()
        self.process = subprocess.Popen(
            ["wl-paste", "--watch", "sh", "-c", "cat >/dev/null; echo >>\"$0\"", self.path])
        if not wait_for(lambda: self.changes() >= 1, 5):
            raise AssertionError("wl-paste --watch did not start")

    def changes(self):
        return (read(self.path) or "").count("\n")

    def close(self):
        self.process.terminate()
        self.process.wait()


def paste(mime="text/plain;charset=utf-8"):
    result = subprocess.run(["wl-paste", "--no-newline", "--type", mime], capture_output=True,
                            timeout=5)
    return result.stdout if result.returncode == 0 else None


# --- the cases

def test_plain_typing_arrives_untouched(s):
    e = s.entry()
    text = "The quick brown fox jumps over the lazy dog; 0123456789 (a+b)*c = 'ok' ~ END"
    s.type(text)
    expect_text(e, text)
    time.sleep(0.3)
    assert read(e) == text, read(e)


def test_keys_snippet_expands(s):
    e = s.entry()
    s.type("hi ;sig")
    expect_text(e, "hi Best regards, Ann")
    s.type(" ok")
    expect_text(e, "hi Best regards, Ann ok")


# The user's clipboard as an application offers it: text, markup, binary data with NULs and
# bytes that are not UTF-8 (larger than a pipe's buffer), and a type with no data at all.
USERS_CLIPBOARD = [
    ("text/plain;charset=utf-8", "user's text ✓ 日本".encode()),
    ("text/html", "<b>user's</b> text ✓".encode()),
    ("image/png", bytes([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 0xFF, 0xC0])
     + bytes(range(256)) * 300),
    ("application/x-vantrel-empty", b""),
]


def own_clipboard(s, offers):
    """Sets the clipboard with every (type, data) of `offers` at once, as the copying
    application; it serves them until another client sets the clipboard."""
    files = os.path.join(s.home, "clip")
    os.makedirs(files, exist_ok=True)
    arguments = []
    for index, (mime, data) in enumerate(offers):
        path = os.path.join(files, str(index))
        with open(path, "wb") as f:
            f.write(data)
        arguments.append("%s=%s" % (mime, path))
    owner = subprocess.Popen([CLIP_OWNER] + arguments, stdout=subprocess.PIPE, text=True)
    if owner.stdout.readline().strip() != "ready":
        raise AssertionError("the clipboard owner did not come up")
    return owner


def offered_types():
    result = subprocess.run(["wl-paste", "--list-types"], capture_output=True, timeout=5)
    return sorted(result.stdout.decode().split()) if result.returncode == 0 else None


# Plain text also goes by these older names: what we serve adds them when the owner named its
# text by none of them (STRING only where the text fits Latin-1, which the test's does not).
PLAIN_TEXT_ALIASES = ("text/plain", "UTF8_STRING", "STRING", "TEXT")


def clipboard_differences(offers, as_owned=True):
    """How the clipboard differs from `offers`: the types offered (`as_owned`: exactly those,
    else those and plain text's aliases), then each type's data."""
    wanted = dict(offers)
    types = offered_types()
    if types is None:
        return ["no clipboard"]
    extra = set(types) - set(wanted)
    allowed = set() if as_owned else set(PLAIN_TEXT_ALIASES)
    differences = [] if set(wanted) <= set(types) and extra <= allowed else ["types %r" % types]
    plain = wanted.get("text/plain;charset=utf-8")
    for mime in sorted(set(wanted) | (extra & allowed)):
        got, expected = paste(mime), wanted.get(mime, plain)
        if got != expected:
            differences.append("%s: %r" % (mime, got if got is None or len(got) < 80 else
                                               "%d bytes" % len(got)))
    return differences


def test_clipboard_snippet_restores_the_users_clipboard(s):
    owner = own_clipboard(s, USERS_CLIPBOARD)
    try:
        assert not clipboard_differences(USERS_CLIPBOARD), clipboard_differences(USERS_CLIPBOARD)
        e = s.entry()
        s.type("at ;addr")
        expect_text(e, "at 1 Main St, 台北市 😀")
        # Our text took the clipboard from the owner; what is back is served by us.
        assert owner.wait(5) == 0
        assert wait_for(lambda: not clipboard_differences(USERS_CLIPBOARD, False), 5), \
            "clipboard after the expansion: %r" % clipboard_differences(USERS_CLIPBOARD, False)
    finally:
        if owner.poll() is None:
            owner.kill()
        owner.wait()
    # What Vantrel serves goes on being served once it has quit, until another client copies.
    assert s.quit(), "vantrel did not end on SIGTERM"
    assert not clipboard_differences(USERS_CLIPBOARD, False), \
        "clipboard after quitting: %r" % clipboard_differences(USERS_CLIPBOARD, False)
    assert wait_for(lambda: len(keepers(VANTREL)) == 1, 3), "keepers: %r" % keepers(VANTREL)
    subprocess.run(["wl-copy", "next"], check=True, timeout=5)
    assert wait_for(lambda: not keepers(VANTREL), 5), "the keeper stays after losing the clipboard"
    assert paste() == b"next", paste()


def test_text_input_field_is_replaced_in_one_step(s):
    users = "user's text ✓".encode()
    subprocess.run(["wl-copy", "--type", "text/plain;charset=utf-8"], input=users, check=True,
                   timeout=5)
    assert wait_for(lambda: paste() == users, 5), paste()
    watch = ClipboardWatch(s.home)
    try:
        e = s.entry(text_input=True)
        # A clipboard snippet with characters the US layout lacks, then a keys snippet.
        s.type("at ;addr")
        expect_text(e, "at 1 Main St, 台北市 😀")
        s.type(" and ;sig")
        expect_text(e, "at 1 Main St, 台北市 😀 and Best regards, Ann")
        time.sleep(0.5)
        assert watch.changes() == 1, "the clipboard changed %d times" % (watch.changes() - 1)
    finally:
        watch.close()
    assert paste() == users, paste()
    # In one step: from the trigger straight to the replacement (through the trigger deleted).
    texts = history(e)
    replaced = texts.index("at 1 Main St, 台北市 😀")
    trigger = replaced - 1 - texts[replaced - 1::-1].index("at ;addr")
    assert set(texts[trigger + 1:replaced]) <= {"at "}, texts
    assert not backspaced(e), "erased by Backspace: %r" % backspaced(e)


def test_keys_typed_right_after_the_trigger_follow_the_replacement(s):
    watch = ClipboardWatch(s.home)
    try:
        e = s.entry(text_input=True)
        s.type("x ;addr")
        s.type(" ok 1 2 3 end", 2)
        expect_text(e, "x 1 Main St, 台北市 😀 ok 1 2 3 end")
        time.sleep(0.3)
        assert read(e) == "x 1 Main St, 台北市 😀 ok 1 2 3 end", read(e)
        assert watch.changes() == 1, "the clipboard changed %d times" % (watch.changes() - 1)
    finally:
        watch.close()
    assert not backspaced(e), "erased by Backspace: %r" % backspaced(e)
    assert "Could not follow" not in s.log(), s.log()


def test_fast_typing_with_held_keys_arrives_exactly(s):
    # Several keys down at once, each passed on in order with its own release.
    e = s.entry()
    text = " ".join(["the quick brown fox jumps over the lazy dog, then types on"] * 5)
    s.type(text, 15, 90)
    expect_text(e, text, 10)
    time.sleep(0.8)  # a key left down would repeat by now
    assert read(e) == text, read(e)


def test_keys_typed_through_an_expansion_with_held_keys(s):
    # Typed and erased by keys, and in one step through text-input-v3.
    for text_input in (False, True):
        e = s.entry(text_input=text_input)
        s.type("see ;sig and more words after it", 15, 90)
        expect_text(e, "see Best regards, Ann and more words after it", 10)
        time.sleep(0.8)
        assert read(e) == "see Best regards, Ann and more words after it", (text_input, read(e))


def test_a_held_key_repeats_and_stops_at_its_release(s):
    # The application repeats a held key on its own (the compositor's repeat rate): our
    # passing it on must leave it down, and its release must end it.
    e = s.entry()
    s.type("k", 0, 1500)
    shown = read(e)
    assert len(shown) >= 5 and set(shown) == {"k"}, repr(shown)
    time.sleep(0.5)
    assert read(e) == shown, "still repeating after the release: %r" % read(e)


def test_an_xwayland_window_gets_keys_and_clipboard_snippets(s):
    # Reached through the same virtual keyboard and data-control: XWayland passes keys and
    # the clipboard on to its X11 clients.
    users = "user's text ✓".encode()
    subprocess.run(["wl-copy", "--type", "text/plain;charset=utf-8"], input=users, check=True,
                   timeout=5)
    assert wait_for(lambda: paste() == users, 5), paste()
    out = os.path.join(s.home, "tk.txt")
    s.entries.append(subprocess.Popen(["/usr/bin/python3", TK_ENTRY, out, "vantrel-tk"]))
    assert wait_for(lambda: os.path.exists(out + ".ready"), 15), "the X11 entry did not come up"
    time.sleep(0.5)  # the activation reaches vantrel
    s.type("hi ;sig")
    expect_text(out, "hi Best regards, Ann")
    s.type(" at ;addr")
    expect_text(out, "hi Best regards, Ann at 1 Main St, 台北市 😀")
    assert wait_for(lambda: paste() == users, 5), "clipboard after the expansion: %r" % paste()


def test_a_window_switched_to_meanwhile_gets_none_of_the_replacement(s):
    first = s.entry("vantrel-first-entry")
    second = s.entry("vantrel-second-entry")
    subprocess.run(["swaymsg", "-q", '[app_id="vantrel-first-entry"] focus'], check=True,
                   timeout=5)
    time.sleep(0.3)
    s.type(";long")
    time.sleep(0.15)  # the entry shows what it got later than it got it
    subprocess.run(["swaymsg", "-q", '[app_id="vantrel-second-entry"] focus'], check=True,
                   timeout=5)
    assert wait_for(lambda: MOVED_WHILE_TYPING in s.log(), 5), (read(first), read(second), s.log())
    time.sleep(0.5)
    typed = read(first)
    assert LONG.startswith(typed) and len(typed) < len(LONG), typed
    # The compositor tells of the switch a moment after it made it, through our main loop:
    # the keys of ours that went out meanwhile (2 ms apart; a few on a busy machine) land in
    # the other window, never the rest of the replacement.
    assert len(read(second) or "") <= 20, read(second)


def test_blacklisted_app_id_is_left_alone(s):
    e = s.entry("vantrel-blocked-entry")
    s.type(";sig")
    expect_text(e, ";sig")
    time.sleep(0.5)
    assert read(e) == ";sig", read(e)


def test_another_input_method_holding_the_seat_is_said_once(s):
    e = s.entry()
    s.type("hi ;sig")
    expect_text(e, "hi ;sig")
    time.sleep(0.5)
    assert read(e) == "hi ;sig", read(e)
    assert s.process.poll() is None, "vantrel ended"
    assert s.log().count(TAKEN) == 1, s.log()


def check(s):
    env = dict(os.environ, HOME=s.home, LANGUAGE="en")
    return subprocess.run([VANTREL, "check"], env=env, capture_output=True, text=True, timeout=30)


def test_check_names_another_input_method_only_when_it_is_not_ours(s):
    # Beside our running instance the seat's input method is that instance's.
    beside = check(s)
    assert "in use by the Vantrel already running" in beside.stdout, beside.stdout
    assert TAKEN not in beside.stderr, beside.stderr
    # Once it has quit, another program holding the seat is said, once.
    assert s.quit(), "vantrel did not end on SIGTERM"
    holder = subprocess.Popen([TYPIST, "--hold-input-method"], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    try:
        assert holder.stdout.readline().strip() == "ready", "the other input method did not start"
        alone = check(s)
        assert alone.stderr.count(TAKEN) == 1, alone.stderr
        assert "✗ Input Monitoring" in alone.stdout, alone.stdout
    finally:
        holder.stdin.close()
        holder.wait(5)


def main():
    cases = [test_plain_typing_arrives_untouched, test_keys_snippet_expands,
             test_clipboard_snippet_restores_the_users_clipboard,
             test_text_input_field_is_replaced_in_one_step,
             test_keys_typed_right_after_the_trigger_follow_the_replacement,
             test_fast_typing_with_held_keys_arrives_exactly,
             test_keys_typed_through_an_expansion_with_held_keys,
             test_a_held_key_repeats_and_stops_at_its_release,
             test_an_xwayland_window_gets_keys_and_clipboard_snippets,
             test_a_window_switched_to_meanwhile_gets_none_of_the_replacement,
             test_blacklisted_app_id_is_left_alone,
             test_another_input_method_holding_the_seat_is_said_once,
             test_check_names_another_input_method_only_when_it_is_not_ours]
    _, failed = run_cases(cases, lambda case: Session(
        other_input_method=case is test_another_input_method_holding_the_seat_is_said_once))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
