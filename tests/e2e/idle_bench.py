#!/usr/bin/python3
"""Idle footprint of the real `vantrel run` with a large configuration: resident and
proportional memory split into the heap, other anonymous memory (thread stacks, malloc's
arenas of other threads, mmap'd blocks) and files (the executable and shared libraries),
and the CPU time it takes while left alone. Without a session bus, so without the
accessibility bus and the tray.

usage: idle_bench.py VANTREL CONFIG [--seconds=N] [--reloads=N]
--reloads: how many reloads (SIGHUP, as the tray's Reload) before the last measure (1).
Runs inside tests/x11/run-under-xvfb.sh (`make bench-idle` writes the 1 MB configuration
of the benchmarks and runs this).
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import read, wait_for  # noqa: E402

VANTREL, CONFIG = sys.argv[1:3]
SECONDS = next((int(a.split("=", 1)[1]) for a in sys.argv if a.startswith("--seconds=")), 30)
RELOADS = next((int(a.split("=", 1)[1]) for a in sys.argv if a.startswith("--reloads=")), 1)


def memory(pid):
    """kB by kind: rss and pss in all, and the rss of the heap, of other anonymous mappings
    and of file mappings."""
    rollup = {}
    for line in read("/proc/%d/smaps_rollup" % pid).splitlines()[1:]:
        key, value = line.split(":", 1)
        rollup[key] = int(value.split()[0])
    kinds = {"heap": 0, "anon": 0, "file": 0}
    kind = None
    for line in read("/proc/%d/smaps" % pid).splitlines():
        fields = line.split()
        if not fields[0].endswith(":"):  # a mapping's first line: range perms offset dev inode [path]
            path = fields[5] if len(fields) > 5 else ""
            kind = "heap" if path == "[heap]" else "file" if path.startswith("/") else "anon"
        elif fields[0] == "Rss:":
            kinds[kind] += int(fields[1])
    return dict(rss=rollup["Rss"], pss=rollup["Pss"], **kinds)


def cpu_seconds(pid):
    fields = read("/proc/%d/stat" % pid).rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    home = tempfile.mkdtemp(prefix="vantrel-idle-")
    os.chmod(home, 0o700)
    directory = os.path.join(home, ".config", "vantrel")
    os.makedirs(directory, mode=0o700)
    config = os.path.join(directory, "config.yaml")
    shutil.copyfile(CONFIG, config)
    os.chmod(config, 0o600)
    log = os.path.join(home, "vantrel.log")
    env = dict(os.environ, HOME=home, LANGUAGE="en", XDG_RUNTIME_DIR=home)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    with open(log, "w") as out:
        process = subprocess.Popen([VANTREL, "run"], env=env, stdout=out,
                                   stderr=subprocess.STDOUT)
    try:
        if not wait_for(lambda: "Started listening" in (read(log) or ""), 30):
            raise SystemExit("idle_bench: vantrel did not start:\n" + (read(log) or ""))
        snippets = next((line for line in read(log).splitlines() if "Loaded config" in line),
                        "")
        time.sleep(2)
        before = cpu_seconds(process.pid)
        time.sleep(SECONDS)
        used = cpu_seconds(process.pid) - before
        m = {k: v / 1024.0 for k, v in memory(process.pid).items()}
        print("idle: %s" % snippets.replace("[vantrel] ", ""))
        print("idle: resident %.1f MB (heap %.1f, other anonymous %.1f, files %.1f), "
              "proportional %.1f MB" % (m["rss"], m["heap"], m["anon"], m["file"], m["pss"]))
        print("idle: %d s alone: %.2f s CPU" % (SECONDS, used))
        # A reload parses the file again; what it used must go back too, however often.
        for _ in range(RELOADS):
            loads = read(log).count("Loaded config")
            process.send_signal(signal.SIGHUP)
            if not wait_for(lambda: read(log).count("Loaded config") > loads, 30):
                raise SystemExit("idle_bench: the reload was not taken:\n" + read(log))
        time.sleep(2)
        m = {k: v / 1024.0 for k, v in memory(process.pid).items()}
        print("idle: after %s, resident %.1f MB (heap %.1f, other anonymous %.1f, "
              "files %.1f), proportional %.1f MB"
              % ("a reload" if RELOADS == 1 else "%d reloads" % RELOADS,
                 m["rss"], m["heap"], m["anon"], m["file"], m["pss"]))
    finally:
        process.send_signal(signal.SIGTERM)
        process.wait(5)
        shutil.rmtree(home, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
