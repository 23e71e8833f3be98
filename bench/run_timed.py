#!/usr/bin/env python3
"""Runs commands without a shell in front and reports their wall times.

Every run starts the command directly (posix_spawn from this process), in
the given folder, with standard input read from a file and standard output
written to a file, and waits for it with wait4, which also gives its CPU
time. Runs of the commands alternate, so a change in the machine's load
meets both alike. The peak memory is not taken from here: a child spawned
by this process counts the spawning process's memory in it (measure it
with /usr/bin/time).

Usage:
  run_timed.py --repeat N --cwd DIR --stdin FILE --stdout FILE
               [--remove FILE]... -- PROGRAM [ARG...] [-- PROGRAM [ARG...]]...

--remove names a file deleted before each run (the program's output, so
every run creates it anew). Prints one line per command:
  median_ns <ns> min_ns <ns> exit <codes> user_s <s> sys_s <s>
(user and system CPU seconds of the median run).
"""

import argparse
import os
import shutil
import sys
import time


def run_once(argv, cwd, stdin_path, stdout_path):
    stdin_fd = os.open(stdin_path, os.O_RDONLY)
    stdout_fd = os.open(stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o666)
    actions = [(os.POSIX_SPAWN_DUP2, stdin_fd, 0),
               (os.POSIX_SPAWN_DUP2, stdout_fd, 1)]
    home = os.getcwd()
    os.chdir(cwd)
    start = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    end = time.perf_counter_ns()
    os.chdir(home)
    os.close(stdin_fd)
    os.close(stdout_fd)
    return (end - start, os.waitstatus_to_exitcode(status), usage.ru_utime,
            usage.ru_stime)


def main():
    args = sys.argv[1:]
    if "--" not in args:
        sys.exit("run_timed.py: no command after --")
    split = args.index("--")
    p = argparse.ArgumentParser()
    p.add_argument("--repeat", type=int, default=21)
    p.add_argument("--cwd", default=".")
    p.add_argument("--stdin", required=True)
    p.add_argument("--stdout", required=True)
    p.add_argument("--remove", action="append", default=[])
    opts = p.parse_args(args[:split])
    commands = [[]]
    for word in args[split + 1:]:
        if word == "--":
            commands.append([])
        else:
            commands[-1].append(word)
    for argv in commands:
        found = shutil.which(argv[0])
        if found is None:
            sys.exit("run_timed.py: no program " + argv[0])
        argv[0] = os.path.abspath(found)
    results = [[] for _ in commands]
    for _ in range(opts.repeat):
        for i, argv in enumerate(commands):
            for path in opts.remove:
                if os.path.exists(path):
                    os.remove(path)
            results[i].append(run_once(argv, opts.cwd, opts.stdin, opts.stdout))
    for runs in results:
        runs.sort()
        median = runs[(len(runs) - 1) // 2]
        codes = sorted(set(r[1] for r in runs))
        print("median_ns %d min_ns %d exit %s user_s %.3f sys_s %.3f" % (
            median[0], runs[0][0], ",".join(str(c) for c in codes),
            median[2], median[3]))


if __name__ == "__main__":
    main()
