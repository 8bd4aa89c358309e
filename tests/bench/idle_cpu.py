"""CPU time that kb300prog uses while it waits for a key, in tmux.

    python3 tests/bench/idle_cpu.py --build build-term [--seconds 10]

Reads utime + stime from /proc/PID/stat (clock ticks) and, where the kernel
keeps it, the nanosecond figure of /proc/PID/schedstat, before and after the
wait: at the logo, and in the channel grid.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import tmuxlib  # noqa: E402


def measure(s, seconds):
    pid = s.program_pid()
    ticks0, ns0 = tmuxlib.cpu_seconds(pid), tmuxlib.cpu_ns(pid)
    time.sleep(seconds)
    ticks1, ns1 = tmuxlib.cpu_seconds(pid), tmuxlib.cpu_ns(pid)
    precise = f", schedstat {(ns1 - ns0) / 1e6:.3f} ms" if ns0 is not None else ""
    return f"utime+stime {(ticks1 - ticks0) * 1000:.0f} ms{precise}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--seconds", type=float, default=10.0)
    opts = parser.parse_args()
    with tmuxlib.Session(opts.build) as s:
        s.wait_text(" Press any key to continue... ", col=25, row=16)
        print(f"idle {opts.seconds:g} s at the logo: {measure(s, opts.seconds)}")
        s.send("Up")
        s.wait_text(" Select Frequency Band ", col=31, row=7)
        s.send("Escape")
        s.wait_gone(" Select Frequency Band ")
        print(f"idle {opts.seconds:g} s in the grid: {measure(s, opts.seconds)}")


if __name__ == "__main__":
    main()
