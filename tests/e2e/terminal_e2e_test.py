#!/usr/bin/python3
"""End-to-end: expansions at a prompt in real terminals, where Ctrl+V is no paste. xterm
(known by its class; Shift+Insert pastes the PRIMARY selection) and xfce4-terminal (VTE:
AT-SPI role "terminal", Ctrl+Shift+V), each with a keys snippet, a clipboard snippet and a
multi-line snippet at a prompt that reads raw with bracketed paste on (line_reader.py); a
VTE window under a class no table lists (vte_window.py), known by its role alone; the
user's CLIPBOARD and PRIMARY come out byte for byte; an override of the paste shortcut is
honoured.

usage: terminal_e2e_test.py VANTREL CLIP_OWNER TK_ENTRY LINE_READER [test_NAME...]
Runs inside tests/x11/run-under-xvfb.sh.
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_test as e2e  # noqa: E402  (reads VANTREL, CLIP_OWNER, TK_ENTRY from argv)
from e2e_support import read, run_cases, wait_for  # noqa: E402

LINE_READER = sys.argv[4]
VTE_WINDOW = os.path.join(os.path.dirname(os.path.abspath(__file__)), "vte_window.py")

CJK = "中文 ✓ 😀"
MULTI = "echo one\necho two"
CONFIG = """snippets:
  - trigger: ";k"
    replace: "keys here"
    mode: keys
  - trigger: ";cjk"
    replace: "%s"
  - trigger: ";ml"
    replace: "echo one\\necho two"
""" % CJK


def selection(name, target):
    return subprocess.run(["xclip", "-o", "-selection", name, "-t", target],
                          capture_output=True, timeout=5).stdout


class Owner:
    """An application the user copied from: owns one selection with several targets, an
    image among them, and ends when anybody else takes it."""

    def __init__(self, home, name, text):
        files = os.path.join(home, name)
        os.makedirs(files)
        self.name = name.lower()
        self.data = {
            "UTF8_STRING": text.encode(),
            "text/html": b"<b>" + text.encode() + b"</b>",
            "image/png": bytes([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]) +
            os.urandom(300000),
        }
        args = [e2e.CLIP_OWNER, "--selection=" + name]
        for target, data in self.data.items():
            path = os.path.join(files, target.replace("/", "_"))
            with open(path, "wb") as f:
                f.write(data)
            args.append(target + "=" + path)
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
        assert self.process.stdout.readline().strip() == "ready"

    def intact(self):
        return all(selection(self.name, t) == d for t, d in self.data.items())

    def still_owns(self):
        return self.process.poll() is None

    def close(self):
        self.process.kill()
        self.process.wait()


class Prompt:
    """line_reader.py in a terminal; `line()` is what it has read so far."""

    def __init__(self, s, command):
        self.out = os.path.join(s.home, "line-%d" % len(s.entries))
        # xfce4-terminal asks before it pastes a text with a line break (its own guard,
        # with a dialog); the test wants what reaches the prompt.
        config = os.path.join(s.home, "xdg")
        os.makedirs(os.path.join(config, "xfce4", "terminal"), exist_ok=True)
        with open(os.path.join(config, "xfce4", "terminal", "terminalrc"), "w") as f:
            f.write("[Configuration]\nMiscShowUnsafePasteDialog=FALSE\n")
        env = dict(os.environ, LC_ALL="C.UTF-8", XDG_CONFIG_HOME=config)
        self.process = subprocess.Popen(command + ["/usr/bin/python3", LINE_READER, self.out],
                                        env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        s.entries.append(self.process)
        if not wait_for(lambda: os.path.exists(self.out + ".ready"), 20):
            raise AssertionError("the terminal did not come up")
        time.sleep(0.5)  # the window manager's activation reaches vantrel

    def line(self):
        data = read_bytes(self.out)
        return data.decode("utf-8", "replace") if data is not None else None

    def runs(self):
        return read_bytes(self.out + ".runs")

    def expect(self, expected, timeout=8.0):
        wait_for(lambda: self.line() == expected, timeout)
        if self.line() != expected:
            raise AssertionError("the prompt read %r, expected %r" % (self.line(), expected))

    def clear(self):
        e2e.xdotool("key", "ctrl+u")
        self.expect("")


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


XTERM = ["xterm", "-u8", "-e"]
XFCE4_TERMINAL = ["xfce4-terminal", "--disable-server", "--hide-menubar", "-x"]


def at_a_prompt(s, terminal, changed, untouched):
    """The three snippets at one prompt. `changed` is the selection the paste borrows (its
    owner loses it to us and gets its contents back), `untouched` the one it must not touch."""
    p = Prompt(s, terminal)
    e2e.xdotool("type", "--delay", "20", "a;k")
    p.expect("akeys here")
    p.clear()
    e2e.xdotool("type", "--delay", "20", "a;cjk")
    p.expect("a" + CJK)
    p.clear()
    e2e.xdotool("type", "--delay", "20", "a;ml")
    p.expect("a" + MULTI)
    time.sleep(0.3)
    assert p.runs() is None, "a command ran: %r" % p.runs()
    ok = wait_for(changed.intact, 5)
    assert ok, "%s after the expansions: %r" % (changed.name, selection(changed.name,
                                                                       "UTF8_STRING"))
    assert untouched.still_owns() and untouched.intact(), "%s was touched" % untouched.name
    assert "cancelled" not in s.log(), s.log()


def with_owners(case):
    def run(s):
        clipboard = Owner(s.home, "CLIPBOARD", "user's clipboard ✓")
        primary = Owner(s.home, "PRIMARY", "user's selection ✓")
        try:
            case(s, clipboard, primary)
        finally:
            clipboard.close()
            primary.close()
    run.__name__ = case.__name__
    return run


@with_owners
def test_xterm_pastes_the_primary_selection(s, clipboard, primary):
    at_a_prompt(s, XTERM, changed=primary, untouched=clipboard)


@with_owners
def test_vte_terminal_pastes_with_ctrl_shift_v(s, clipboard, primary):
    at_a_prompt(s, XFCE4_TERMINAL, changed=clipboard, untouched=primary)


@with_owners
def test_an_unlisted_vte_terminal_is_known_by_its_role(s, clipboard, primary):
    # Under a class no table lists, only the accessibility role says it is a terminal.
    p = Prompt(s, ["/usr/bin/python3", VTE_WINDOW, "Unlisted"])
    out = subprocess.run(["xprop", "-id", active_window(), "WM_CLASS"], capture_output=True,
                         text=True).stdout
    assert '"Unlisted"' in out, out
    e2e.xdotool("type", "--delay", "20", "a;cjk")
    p.expect("a" + CJK)
    assert wait_for(clipboard.intact, 5), "clipboard after the expansion"
    assert primary.still_owns() and primary.intact(), "PRIMARY was touched"


def active_window():
    out = subprocess.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], capture_output=True,
                         text=True).stdout
    return out.split()[-1]


@with_owners
def test_an_override_names_the_paste_shortcut(s, clipboard, primary):
    # An xterm whose resources paste the clipboard with Ctrl+Shift+V, as the user said.
    s.write_config("""apps:
  overrides:
    - bundle_id: XTerm
      paste_shortcut: ctrl+shift+v
""" + CONFIG)
    os.kill(s.process.pid, 1)  # SIGHUP reloads
    assert wait_for(lambda: s.log().count("Loaded config") >= 2, 5), s.log()
    translations = "XTerm*VT100.translations: #override Shift Ctrl <Key>V: " \
                   "insert-selection(CLIPBOARD)"
    p = Prompt(s, ["xterm", "-u8", "-xrm", translations, "-e"])
    e2e.xdotool("type", "--delay", "20", "a;cjk")
    p.expect("a" + CJK)
    assert wait_for(clipboard.intact, 5), "clipboard after the expansion"
    assert primary.still_owns() and primary.intact(), "PRIMARY was touched"


def main():
    missing = [t for t in ("xterm", "xfce4-terminal", "xclip") if not shutil.which(t)]
    if missing:
        print("missing: %s (scripts/install-deps)" % ", ".join(missing))
        return 1
    cases = [test_xterm_pastes_the_primary_selection, test_vte_terminal_pastes_with_ctrl_shift_v,
             test_an_unlisted_vte_terminal_is_known_by_its_role,
             test_an_override_names_the_paste_shortcut]
    only = [a for a in sys.argv[5:] if a.startswith("test_")]
    chosen = [c for c in cases if not only or c.__name__ in only]
    _, failed = run_cases(chosen, lambda case: e2e.Session(CONFIG))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
