#!/usr/bin/env python3
"""Times `vantrel validate` on a configuration just under 1 MB against PyYAML's C loader
merely parsing the same file, each as a whole process, and prints both and the ratio.

usage: bench/validate_vs_pyyaml.py [path/to/vantrel] [runs]
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

WORDS = ["mail", "addr", "sig", "date", "time", "home", "work", "team", "meet", "note",
         "todo", "link", "repo", "docs", "test", "call", "plan", "week", "year", "zh"]


def make_config(target_bytes=1_000_000):
    rng = random.Random(5)
    lines = ["settings:", "  default_mode: keys", "  keys_max_length: 40", "snippets:"]
    size = sum(len(l) + 1 for l in lines)
    seen = set()
    n = 0
    while True:
        trigger = ";" + "".join(rng.choice(WORDS) for _ in range(rng.randint(1, 4))) + str(n % 97)
        if trigger in seen:
            continue
        seen.add(trigger)
        if n % 2 == 0:
            replace = "Today is {{date}} at {{time}}, reference number %d for the whole team" % n
        else:
            kind = n % 3
            replace = ("Plain replacement text for snippet %d with some more words in it" % n if kind == 0
                       else "'single quoted %d'" % n if kind == 1 else '"double \\"quoted\\" %d"' % n)
        entry = ['  - trigger: "%s"' % trigger, "    replace: %s" % (replace if n % 2 else '"%s"' % replace)]
        if n % 5 == 0:
            entry.append("    mode: clipboard")
        chunk = sum(len(l) + 1 for l in entry)
        if size + chunk > target_bytes:
            break
        lines += entry
        size += chunk
        n += 1
    return "\n".join(lines) + "\n", n


def median_seconds(command, runs, env=None):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        times.append(time.perf_counter() - start)
        if result.returncode != 0:
            sys.exit("failed: %s\n%s" % (" ".join(command), result.stderr.decode()))
    return statistics.median(times)


def main():
    vantrel = sys.argv[1] if len(sys.argv) > 1 else "build/vantrel"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    text, count = make_config()
    with tempfile.TemporaryDirectory() as home:
        os.chmod(home, 0o700)
        path = os.path.join(home, "config.yaml")
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o600)
        env = dict(os.environ, HOME=home, LANGUAGE="en")
        ours = median_seconds([vantrel, "validate", "--config", path], runs, env)
        pyyaml = median_seconds([sys.executable, "-c",
                                 "import yaml; yaml.load(open(%r), Loader=yaml.CSafeLoader)" % path],
                                runs)
    print("config: %d bytes, %d snippets" % (len(text.encode()), count))
    print("vantrel validate: %.1f ms (median of %d)" % (ours * 1000, runs))
    print("PyYAML CSafeLoader parse: %.1f ms (median of %d)" % (pyyaml * 1000, runs))
    print("ratio: %.2fx faster" % (pyyaml / ours))


if __name__ == "__main__":
    main()
