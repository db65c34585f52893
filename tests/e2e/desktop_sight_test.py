#!/usr/bin/python3
"""End-to-end: what the focus guard sees on a real desktop. The real `vantrel run` on a
private X display with the accessibility bus, real GTK3 and Qt5 applications, a client that
grabs the keyboard, and typing as the user through XTEST (xdotool).

usage: desktop_sight_test.py VANTREL TK_ENTRY TK_WINDOWS GTK_FIELDS QT_FIELDS GRABBER
           [--latency | --idle | CASE...]
Runs inside tests/x11/run-under-xvfb.sh.
"""
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import time
from e2e_support import private_home, read, run_cases, wait_for  # noqa: E402


VANTREL, TK_ENTRY, TK_WINDOWS, GTK_FIELDS, QT_FIELDS, GRABBER = sys.argv[1:7]
OPTIONS = sys.argv[7:]
FCITX_CONTEXT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fcitx_context.py")

CONFIG = """apps:
  overrides:
    - bundle_id: Slow
      pre_paste_delay_ms: 1500
snippets:
  - trigger: ";sig"
    replace: Best regards, Ann
    mode: keys
  - trigger: ";addr"
    replace: "1 Main St, 台北市"
    mode: clipboard
"""
SIG = "Best regards, Ann"
FOCUS_MOVED = "Focus moved before pasting; expansion cancelled"






def type_keys(text):
    subprocess.run(["xdotool", "type", "--delay", "15", text], check=True)


def clipboard():
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                          timeout=5).stdout


def own_clipboard(text):
    """xclip keeps serving `text` in the background until somebody else takes it."""
    subprocess.run(["xclip", "-selection", "clipboard"], input=text, check=True)
    assert wait_for(lambda: clipboard() == text, 5), clipboard()


def a11y_switch(on):
    subprocess.run(["gdbus", "call", "--session", "-d", "org.a11y.Bus", "-o", "/org/a11y/bus",
                    "-m", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled",
                    "<%s>" % ("true" if on else "false")], check=True, capture_output=True)


class Session:
    """One `vantrel run` with its own home and configuration."""

    def __init__(self, config=CONFIG, env=None):
        self.home = private_home("vantrel-sight-", config)
        self.log_path = os.path.join(self.home, "vantrel.log")
        self.log_file = open(self.log_path, "w")
        full_env = dict(os.environ, HOME=self.home, LANGUAGE="en", XDG_RUNTIME_DIR=self.home)
        for k, v in (env or {}).items():
            if v is None:
                full_env.pop(k, None)
            else:
                full_env[k] = v
        self.process = subprocess.Popen([VANTREL, "run"], env=full_env, stdout=self.log_file,
                                        stderr=subprocess.STDOUT)
        self.apps = []
        if not wait_for(lambda: "Started listening to the keyboard" in self.log(), 10):
            raise AssertionError("vantrel did not start listening:\n" + self.log())

    def log(self):
        return read(self.log_path) or ""

    def app(self, script, env=None):
        a = App(self.home, script, len(self.apps), env)
        self.apps.append(a)
        return a

    def tk_entry(self, window_class):
        path = os.path.join(self.home, "tk-%s.txt" % window_class)
        p = subprocess.Popen(["/usr/bin/python3", TK_ENTRY, path, window_class, window_class])
        self.apps.append(p)
        if not wait_for(lambda: os.path.exists(path + ".ready"), 10):
            raise AssertionError("the entry did not come up")
        time.sleep(0.3)
        return path

    def close(self):
        for a in self.apps:
            a.terminate()
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError("vantrel did not end on SIGTERM")
        self.log_file.close()
        shutil.rmtree(self.home, ignore_errors=True)


class App:
    """gtk_fields.py or qt_fields.py: named fields, a focus command, a key log."""

    def __init__(self, home, script, n, env=None):
        self.dir = os.path.join(home, "app-%d" % n)
        os.makedirs(self.dir)
        self.process = subprocess.Popen(["/usr/bin/python3", script, self.dir],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                        env=dict(os.environ, **(env or {})))
        if not wait_for(lambda: os.path.exists(os.path.join(self.dir, "ready")), 15):
            raise AssertionError(script + " did not come up")

    def command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        assert self.process.stdout.readline().strip() == "done"
        time.sleep(0.4)  # the window manager's activation and the focus event reach vantrel

    def focus(self, name):
        self.command("focus " + name)

    def text(self, name):
        return read(os.path.join(self.dir, name + ".txt"))

    def keys(self):
        return (read(os.path.join(self.dir, "keys.txt")) or "").split()

    def forget_keys(self):
        try:
            os.remove(os.path.join(self.dir, "keys.txt"))
        except FileNotFoundError:
            pass

    def terminate(self):
        self.process.terminate()


def expect(get, expected, what, timeout=5.0):
    wait_for(lambda: get() == expected, timeout)
    if get() != expected:
        raise AssertionError("%s shows %r, expected %r" % (what, get(), expected))


def stays(get, expected, what, seconds=1.0):
    time.sleep(seconds)
    if get() != expected:
        raise AssertionError("%s shows %r, expected it to stay %r" % (what, get(), expected))


# --- the cases

def test_gtk_password_entry_never_expanded_plain_entry_beside_it_is(s):
    own_clipboard(b"the user's clipboard")
    gtk = s.app(GTK_FIELDS)
    gtk.focus("password")
    type_keys("x;addr")
    stays(lambda: gtk.text("password"), "x;addr", "the password entry")
    assert "BackSpace" not in gtk.keys(), gtk.keys()
    assert clipboard() == b"the user's clipboard", clipboard()
    gtk.focus("plain")
    type_keys("y;sig")
    expect(lambda: gtk.text("plain"), "y" + SIG, "the plain entry")


def test_gtk_list_tree_and_button_not_expanded(s):
    gtk = s.app(GTK_FIELDS)
    for name in ("tree", "list", "button"):
        gtk.focus(name)
        gtk.forget_keys()
        type_keys(";sig")
        stays(gtk.keys, ["semicolon", "s", "i", "g"], "the keys " + name + " received")
    gtk.focus("plain")
    type_keys(";sig")
    expect(lambda: gtk.text("plain"), SIG, "the plain entry")


def test_focus_move_inside_an_application_drops_a_half_typed_trigger(s):
    gtk = s.app(GTK_FIELDS)
    gtk.focus("plain")
    type_keys(";s")
    gtk.focus("second")
    type_keys("ig")
    stays(lambda: (gtk.text("plain"), gtk.text("second")), (";s", "ig"), "the two entries")


def test_window_switch_inside_an_application_drops_a_half_typed_trigger(s):
    # Tk tells nothing of its focus over AT-SPI: the window change alone must do.
    tk_dir = os.path.join(s.home, "tk")
    os.makedirs(tk_dir)
    s.apps.append(subprocess.Popen(["/usr/bin/python3", TK_WINDOWS, tk_dir]))
    assert wait_for(lambda: os.path.exists(os.path.join(tk_dir, "ready")), 10)

    def activate(title):
        subprocess.run(["xdotool", "search", "--name", "^%s$" % title, "windowactivate",
                        "--sync"], check=True)
        time.sleep(0.4)

    def texts():
        return tuple(read(os.path.join(tk_dir, t + ".txt")) for t in ("tk-one", "tk-two"))

    activate("tk-one")
    type_keys(";s")
    activate("tk-two")
    type_keys("ig")
    stays(texts, (";s", "ig"), "the two windows")


def test_qt_password_field_with_the_accessibility_switch_on(s):
    # Started with the switch off, vantrel says what that costs; it never turns it on.
    # Said once the accessibility bus has answered, which may come after the start line.
    assert wait_for(lambda: "accessibility switch is off" in s.log(), 5), s.log()
    a11y_switch(True)
    try:
        qt = s.app(QT_FIELDS)
        qt.focus("password")
        type_keys("x;sig")
        stays(lambda: qt.text("password"), "x;sig", "the Qt password field")
        qt.focus("plain")
        type_keys("y;sig")
        expect(lambda: qt.text("plain"), "y" + SIG, "the Qt plain field")
    finally:
        a11y_switch(False)


def test_keyboard_grab_pauses_like_secure_input(s):
    entry = s.tk_entry("Entry")
    grabber = subprocess.Popen([GRABBER], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        assert grabber.stdout.readline().strip() == "grabbed"
        # A grab that lasts (this one) is told of after 2 to 3 s; a menu's moment is not.
        assert wait_for(lambda: "Secure Input turned on; pausing expansion" in s.log(), 5), s.log()
        type_keys(";sig")  # into the grabber
        grabber.stdin.write("release\n")
        grabber.stdin.flush()
        assert grabber.stdout.readline().strip() == "released"
        assert wait_for(lambda: "Secure Input turned off; resuming expansion" in s.log(), 3), \
            s.log()
        stays(lambda: read(entry) or "", "", "the entry")
        type_keys(";sig")
        expect(lambda: read(entry), SIG, "the entry")
    finally:
        grabber.stdin.close()
        grabber.wait(5)


def test_focus_moved_before_the_paste(s):
    own_clipboard(b"the user's clipboard")
    other = s.tk_entry("Other")
    slow = s.tk_entry("Slow")  # pastes 1.5 s after the trigger
    type_keys("x;addr")
    time.sleep(0.5)
    subprocess.run(["xdotool", "search", "--name", "^Other$", "windowactivate", "--sync"],
                   check=True)
    assert wait_for(lambda: FOCUS_MOVED in s.log(), 4), s.log()
    # The trigger is erased only right before the paste, once the focus is seen in place.
    stays(lambda: (read(slow), read(other) or ""), ("x;addr", ""), "the two entries", 0.5)
    assert wait_for(lambda: clipboard() == b"the user's clipboard", 3), clipboard()


FOCUS_CONFIG = """snippets:
  - trigger: ";hi"
    replace: hello world
    mode: keys
  - trigger: ";cc"
    replace: CLIP
    mode: clipboard
"""
STOPPED_TYPING = "Focus moved while the replacement was typed; stopped typing"
NOT_RETYPED = "Focus moved after the trigger was erased; it could not be typed back"


def window_named(title):
    """The id of the visible window with this title (a search can meet windows that vanish
    meanwhile, so it is tried again)."""
    found = []

    def search():
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                           capture_output=True, text=True)
        found[:] = r.stdout.split()
        return r.returncode == 0 and len(found) == 1
    assert wait_for(search, 5), (title, found)
    return found[0]


def test_window_switch_right_after_a_trigger(s):
    """Two windows of one GTK application; the other activated 0 or 20 ms after the trigger,
    then typed into. Nothing of ours may reach it; the first window ends with the trigger,
    the whole replacement, or (said in the log) as much as went in before the switch."""
    own_clipboard(b"the user's clipboard")
    for trigger, replacement in ((";hi", "hello world"), (";cc", "CLIP")):
        for wait in (0, 0.02):
            gtk = s.app(GTK_FIELDS)
            gtk.command("window2")
            second = window_named("vantrel-gtk-2")
            gtk.focus("plain")
            before = s.log()
            type_keys("ab " + trigger)
            time.sleep(wait)
            # Under load xdotool may give up waiting for the window manager: asked again.
            for _ in range(3):
                if subprocess.run(["xdotool", "windowactivate", "--sync", second]).returncode == 0:
                    break
            active = subprocess.run(["xdotool", "getactivewindow"], capture_output=True,
                                    text=True).stdout.strip()
            assert active == second, "the second window could not be activated"
            type_keys("cd")
            time.sleep(1.5)
            what = "%s switched after %d ms" % (trigger, wait * 1000)
            expect(lambda: gtk.text("other"), "cd", "the second window, " + what)
            first = gtk.text("plain")
            print("  %s: the first window holds %r" % (what, first), flush=True)
            if first not in ("ab " + trigger, "ab " + replacement):
                # The expansion may still wait (a second at most) for keys of ours to come back.
                assert wait_for(lambda: STOPPED_TYPING in s.log()[len(before):] or
                                NOT_RETYPED in s.log()[len(before):], 3), (what, first, s.log())
            assert wait_for(lambda: clipboard() == b"the user's clipboard", 3), clipboard()
            gtk.terminate()
            gtk.process.wait(5)  # its windows gone before the next ones are looked up


test_window_switch_right_after_a_trigger.config = FOCUS_CONFIG


def activate(title):
    """Activates the window titled `title` (asked again: under load xdotool may give up
    waiting for the window manager)."""
    window = window_named(title)
    for _ in range(3):
        if subprocess.run(["xdotool", "windowactivate", "--sync", window]).returncode == 0:
            break
    active = subprocess.run(["xdotool", "getactivewindow"], capture_output=True,
                            text=True).stdout.strip()
    assert active == window, "%s could not be activated" % title


def test_a_window_closing_right_after_a_trigger(s):
    """The window a trigger was typed in closes 0-10 ms later; the window the focus falls
    back to gets only what the user types there."""
    own_clipboard(b"the user's clipboard")
    for trigger in (";hi", ";cc"):
        for wait in (0, 0.005, 0.01):
            name = "Next%d" % int(wait * 1000)
            following = s.tk_entry(name + trigger[1:])
            closing = subprocess.Popen(["/usr/bin/python3", TK_ENTRY,
                                        os.path.join(s.home, "closing.txt"), "Closing",
                                        "Closing"])
            assert wait_for(lambda: os.path.exists(os.path.join(s.home, "closing.txt.ready")),
                            10)
            time.sleep(0.3)
            type_keys("ab " + trigger)
            time.sleep(wait)
            closing.kill()
            closing.wait(5)
            os.remove(os.path.join(s.home, "closing.txt.ready"))
            activate(name + trigger[1:])
            type_keys("cd")
            what = "%s, the window closed after %d ms" % (trigger, wait * 1000)
            stays(lambda: read(following), "cd", "the window the focus fell back to, " + what,
                  1.5)
    assert wait_for(lambda: clipboard() == b"the user's clipboard", 3), clipboard()


test_a_window_closing_right_after_a_trigger.config = FOCUS_CONFIG


def test_three_windows_switched_while_typing(s):
    """Three windows activated in turn about every 100 ms, a trigger typed in each turn.
    Each window holds exactly what was typed into it, each trigger replaced or left."""
    own_clipboard(b"the user's clipboard")
    names = ("One", "Two", "Three")
    paths = [s.tk_entry(name) for name in names]
    typed = {name: [] for name in names}
    for turn in range(12):
        name = names[turn % 3]
        activate(name)
        trigger = (";hi", ";cc")[turn % 2]
        word = "w%d %s " % (turn, trigger)
        typed[name].append(word)
        type_keys(word)
        time.sleep(0.1)
    time.sleep(2)
    for name, path in zip(names, paths):
        pattern = "".join(re.escape(w).replace(re.escape(";hi"), "(;hi|hello world)")
                          .replace(re.escape(";cc"), "(;cc|CLIP)") for w in typed[name])
        assert re.fullmatch(pattern, read(path) or ""), \
            "%s holds %r, typed %r" % (name, read(path), "".join(typed[name]))
    assert wait_for(lambda: clipboard() == b"the user's clipboard", 3), clipboard()


test_three_windows_switched_while_typing.config = FOCUS_CONFIG


def restart_accessibility_bus():
    """Stops the bus launcher, its bus daemon and the registry, and brings the bus back,
    as a session manager does after a crash."""
    def owner_pid(bus_args, name):
        out = subprocess.run(["gdbus", "call"] + bus_args + [
            "-d", "org.freedesktop.DBus", "-o", "/org/freedesktop/DBus",
            "-m", "org.freedesktop.DBus.GetConnectionUnixProcessID", name],
            capture_output=True, text=True).stdout
        return int(out.strip("()\n ,").split()[-1].rstrip(",")) if out.strip() else None

    address = subprocess.run(["gdbus", "call", "--session", "-d", "org.a11y.Bus", "-o",
                              "/org/a11y/bus", "-m", "org.a11y.Bus.GetAddress"],
                             capture_output=True, text=True, check=True).stdout
    address = address.strip().strip("(),'")
    launcher = owner_pid(["--session"], "org.a11y.Bus")
    registry = owner_pid(["--address", address], "org.a11y.atspi.Registry")
    children = [int(p) for p in os.listdir("/proc") if p.isdigit() and
                (read("/proc/%s/stat" % p) or "").split(") ")[-1].split()[1:2] == [str(launcher)]]
    for pid in [registry, launcher] + children:
        if pid:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    assert wait_for(lambda: subprocess.run(
        ["gdbus", "call", "--session", "-d", "org.freedesktop.DBus", "-o",
         "/org/freedesktop/DBus", "-m", "org.freedesktop.DBus.NameHasOwner", "org.a11y.Bus"],
        capture_output=True, text=True).stdout.strip() == "(false,)", 5)
    time.sleep(1.5)
    # Brought back: the launcher is started by the bus on the next request for it.
    subprocess.run(["gdbus", "call", "--session", "-d", "org.a11y.Bus", "-o", "/org/a11y/bus",
                    "-m", "org.a11y.Bus.GetAddress"], check=True, capture_output=True)


def test_password_entry_after_the_accessibility_bus_restarts(s):
    restart_accessibility_bus()
    assert wait_for(lambda: "No accessibility bus on this desktop" in s.log(), 5), s.log()
    time.sleep(2)  # followed again
    gtk = s.app(GTK_FIELDS)
    gtk.focus("password")
    type_keys("a ;sig b")
    stays(lambda: gtk.text("password"), "a ;sig b", "the password entry", 1.5)
    gtk.focus("plain")
    type_keys("y;sig")
    expect(lambda: gtk.text("plain"), "y" + SIG, "the plain entry")
    assert s.log().count("No accessibility bus on this desktop") == 1, s.log()


def test_check_reports_the_accessibility_switch(s):
    def check():
        return subprocess.run([VANTREL, "check"], capture_output=True, text=True, timeout=20,
                              env=dict(os.environ, HOME=s.home, LANGUAGE="en")).stdout
    off = "✗ The desktop's accessibility switch is off"
    on = "✓ Accessibility bus: password fields are recognised"
    assert off in check() and on not in check(), check()
    a11y_switch(True)
    try:
        assert on in check() and off not in check(), check()
    finally:
        a11y_switch(False)


class IBus:
    """A private ibus-daemon for the session's home, where vantrel looks for its address."""

    def __init__(self, home):
        self.env = dict(os.environ, HOME=home)
        subprocess.run(["ibus-daemon", "-d", "--panel=disable", "--emoji-extension=disable",
                        "--xim"], env=self.env, check=True)
        if not wait_for(lambda: self.run("engine", "xkb:us::eng").returncode == 0, 15):
            raise AssertionError("ibus-daemon did not come up")

    def run(self, *args):
        return subprocess.run(["ibus", *args], env=self.env, capture_output=True, timeout=10)

    def engine(self, name):
        assert self.run("engine", name).returncode == 0, name
        time.sleep(0.5)  # GlobalEngineChanged reaches vantrel

    def exit(self):
        self.run("exit")


def test_ibus_hangul_pauses_expansion_an_xkb_engine_does_not(s):
    ibus = IBus(s.home)  # started after vantrel: its address file appears later
    try:
        entry = s.tk_entry("Entry")
        ibus.engine("hangul")
        type_keys(";sig")
        stays(lambda: read(entry), ";sig", "the entry")
        ibus.engine("xkb:us::eng")
        type_keys(" ;sig")
        expect(lambda: read(entry), ";sig " + SIG, "the entry")
    finally:
        ibus.exit()


def test_ibus_hangul_with_expand_when_ime_active(s):
    ibus = IBus(s.home)
    try:
        entry = s.tk_entry("Entry")
        ibus.engine("hangul")
        type_keys(";sig")
        expect(lambda: read(entry), SIG, "the entry")
    finally:
        ibus.exit()


test_ibus_hangul_with_expand_when_ime_active.config = (
    "settings:\n  expand_when_ime_active: true\n" + CONFIG)


FCITX_PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=hangul

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=hangul
Layout=

[GroupOrder]
0=Default
"""


def test_fcitx5_hangul_pauses_expansion_a_layout_does_not(s):
    env = dict(os.environ, HOME=s.home, XDG_CONFIG_HOME=os.path.join(s.home, ".config"))
    os.makedirs(os.path.join(s.home, ".config", "fcitx5"))
    with open(os.path.join(s.home, ".config", "fcitx5", "profile"), "w") as f:
        f.write(FCITX_PROFILE)
    # Only what the test needs: no X frontends that would take the keyboard.
    subprocess.run(["fcitx5", "-d", "--disable=all",
                    "--enable=keyboard,hangul,dbus,dbusfrontend"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def controller(method):
        return subprocess.run(["gdbus", "call", "--session", "-d", "org.fcitx.Fcitx5", "-o",
                               "/controller", "-m", "org.fcitx.Fcitx.Controller1." + method],
                              capture_output=True, text=True, timeout=10)
    context = None
    try:
        assert wait_for(lambda: controller("State").returncode == 0, 15), "fcitx5 did not start"
        context = subprocess.Popen(["/usr/bin/python3", FCITX_CONTEXT], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, text=True)
        assert context.stdout.readline().strip() == "ready"

        def send(command):
            context.stdin.write(command + "\n")
            context.stdin.flush()
            return context.stdout.readline().split()

        # The window comes first and every switch after it, with no window or focus change
        # between the switch and the trigger: only the look taken before expanding sees it.
        entry = s.tk_entry("Entry")
        assert send("activate") == ["done", "2"]
        type_keys(";sig")
        stays(lambda: read(entry), ";sig", "the entry under hangul")
        assert send("deactivate") == ["done", "1"]
        time.sleep(1.5)  # a switch back to the layout is heard of within a second
        type_keys(" ;sig")
        expect(lambda: read(entry), ";sig " + SIG, "the entry back on the layout")
        assert send("activate") == ["done", "2"]
        type_keys(" ;sig")
        stays(lambda: read(entry), ";sig %s ;sig" % SIG, "the entry under hangul again")
    finally:
        if context:
            context.stdin.close()
            context.wait(5)
        controller("Exit")


CASES = [test_gtk_password_entry_never_expanded_plain_entry_beside_it_is,
         test_gtk_list_tree_and_button_not_expanded,
         test_focus_move_inside_an_application_drops_a_half_typed_trigger,
         test_window_switch_inside_an_application_drops_a_half_typed_trigger,
         test_qt_password_field_with_the_accessibility_switch_on,
         test_keyboard_grab_pauses_like_secure_input,
         test_focus_moved_before_the_paste,
         test_window_switch_right_after_a_trigger,
         test_a_window_closing_right_after_a_trigger,
         test_three_windows_switched_while_typing,
         test_check_reports_the_accessibility_switch,
         test_ibus_hangul_pauses_expansion_an_xkb_engine_does_not,
         test_ibus_hangul_with_expand_when_ime_active,
         test_fcitx5_hangul_pauses_expansion_a_layout_does_not,
         # Last: it leaves the desktop with an accessibility bus started anew.
         test_password_entry_after_the_accessibility_bus_restarts]


LATENCY_CONFIG = """snippets:
  - trigger: ";abcd"
    replace: twenty characters ok
    mode: keys
"""


def measure_latency(env, label):
    """Median time from the trigger's last key press to the replacement complete in a GTK
    entry, 50 keys-mode expansions, beside a plain key typed the same way."""
    s = Session(LATENCY_CONFIG, env)
    try:
        gtk = s.app(GTK_FIELDS)
        gtk.focus("plain")
        expected = ""

        def timed(keys, final):
            start = time.monotonic()
            subprocess.run(["xdotool", "type", keys], check=True)
            wait_for(lambda: gtk.text("plain") == final, 5, interval=0.0005)
            if gtk.text("plain") != final:
                raise AssertionError("entry shows %r, expected %r" % (gtk.text("plain"), final))
            return time.monotonic() - start

        baseline = []
        for _ in range(20):
            expected += "x"
            baseline.append(timed("x", expected))
        samples = []
        for _ in range(50):
            time.sleep(0.1)
            type_keys(" ;abc")
            expected += " ;abc"
            wait_for(lambda: gtk.text("plain") == expected, 5)
            expected = expected[:-4] + "twenty characters ok"
            samples.append(timed("d", expected))
        base = statistics.median(baseline) * 1000
        keys = statistics.median(samples) * 1000
        floor = (5 + 20) * 2.0
        print("latency %s: plain key %.1f ms; keys mode median %.1f ms, %.1f ms beyond the "
              "plain key (floor %.1f ms, %.2fx)" % (label, base, keys, keys - base, floor,
                                                   (keys - base) / floor))
    finally:
        s.close()


def main():
    if "--latency" in OPTIONS:
        measure_latency({}, "with the accessibility bus")
        measure_latency({"DBUS_SESSION_BUS_ADDRESS": None}, "without it")
        return 0
    chosen = [c for c in CASES if not OPTIONS or c.__name__ in OPTIONS]
    _, failed = run_cases(chosen, lambda case: Session(getattr(case, "config", CONFIG)))
    return 1 if failed or not chosen else 0


if __name__ == "__main__":
    sys.exit(main())
