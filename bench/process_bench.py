#!/usr/bin/env python3
"""Start-up time and peak memory of the program against the bare Qt window, on the offscreen platform.

Start-up: wall time from launch to exit of a process that quits after its first paint
(VORLUND_EXIT_AFTER_PAINT=1 for vorlund_measured, the program with its measurement hooks). Peak memory: the resident-set high-water mark that the kernel
reports for each child when it is reaped, the program after 100 runs (VORLUND_AUTOCLICK=100), the bare
window after its first paint. The two binaries alternate, in a shuffled order per round, so drift of the
machine falls on both alike. Writes JSON for report.py.
"""

import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
import threading
import time

TIMEOUT_SECONDS = 120


def run_once(argv, extra_env):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", **extra_env)
    # A file, not a pipe: a child that writes much to stderr must not block before it exits.
    with tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        child = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=errors)
        # A program that ignores the exit hook would otherwise never return.
        watchdog = threading.Timer(TIMEOUT_SECONDS, child.kill)
        watchdog.start()
        # wait4 gives this child's own rusage; getrusage(RUSAGE_CHILDREN) would mix in every child so far.
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - start
        watchdog.cancel()
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            errors.seek(0)
            message = errors.read().decode(errors="replace")
            raise RuntimeError(f"{argv[0]} {extra_env} exited with {child.returncode}:\n{message}")
    return elapsed, usage.ru_maxrss  # ru_maxrss is in KiB on Linux


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, help="the vorlund_measured binary")
    parser.add_argument("--bare", required=True, help="the bare_window binary")
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--clicks", type=int, default=100)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    jobs = {
        "startup_program": ([args.program], {"VORLUND_EXIT_AFTER_PAINT": "1"}),
        "startup_bare": ([args.bare], {}),
        "memory_program": ([args.program], {"VORLUND_AUTOCLICK": str(args.clicks)}),
    }
    samples = {name: [] for name in jobs}
    # One untimed launch each first: the first start after a build pays for reading the binaries from disk.
    for argv, env in jobs.values():
        run_once(argv, env)
    rng = random.Random(1)
    for _ in range(args.rounds):
        order = list(jobs)
        rng.shuffle(order)
        for name in order:
            samples[name].append(run_once(*jobs[name]))

    result = {
        "startup_seconds": {
            "program": [t for t, _ in samples["startup_program"]],
            "bare": [t for t, _ in samples["startup_bare"]],
        },
        "peak_rss_kib": {
            "program": [m for _, m in samples["memory_program"]],
            "bare": [m for _, m in samples["startup_bare"]],
        },
        "rounds": args.rounds,
        "clicks": args.clicks,
    }
    with open(args.out, "w", encoding="utf-8") as f:
        json.dump(result, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
