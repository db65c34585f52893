"""What every end-to-end driver needs: waiting, reading the files the test widgets write,
and running cases one session each with the same report."""
import os
import sys
import tempfile
import time
import traceback


def wait_for(predicate, timeout=10.0, interval=0.02):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    return predicate()


def read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return None


def private_home(prefix, config):
    """A home of its own (mode 700) whose Vantrel configuration (mode 600) is `config`."""
    home = tempfile.mkdtemp(prefix=prefix)
    os.chmod(home, 0o700)
    config_dir = os.path.join(home, ".config", "vantrel")
    os.makedirs(config_dir, mode=0o700)
    path = os.path.join(config_dir, "config.yaml")
    with open(path, "w", encoding="utf-8") as f:
        f.write(config)
    os.chmod(path, 0o600)
    return home


def keepers(executable):
    """Processes of `executable` in a session of their own: the clipboard keepers."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            same = os.readlink("/proc/%s/exe" % pid) == os.path.realpath(executable)
            if same and os.getsid(int(pid)) == int(pid):
                found.append(int(pid))
        except OSError:
            pass
    return found


def run_cases(cases, open_session):
    """Runs each case with a session of its own from `open_session(case)`, closing it
    afterwards and printing the session's log when the case fails. Returns (passed, failed)."""
    passed = failed = 0
    for case in cases:
        s = None
        try:
            s = open_session(case)
            case(s)
            passed += 1
            print("ok: " + case.__name__)
        except Exception:
            failed += 1
            print("FAILED: " + case.__name__)
            traceback.print_exc()
            if s is not None:
                print("vantrel log:\n" + s.log())
        finally:
            if s is not None:
                try:
                    s.close()
                except Exception:
                    traceback.print_exc()
                    failed += 1
        sys.stdout.flush()
    print("%d passed, %d failed" % (passed, failed))
    return passed, failed
