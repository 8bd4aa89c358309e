"""The command line's transfers against kb300-radiosim with wire timing, as
ratios to the 9600-baud wire limit of the bytes they exchanged.

    python3 tests/bench/cli_bench.py --build build [--runs 3] [--latency MS]

Each figure is the wall time of the whole command (process start to exit,
the port's 200 ms settle included), the median of --runs runs, for read,
write --no-verify, write (with its read-back) and verify, with the default
10 ms pacing and with --fast-link.

The wire limit of an exchange is the time its bytes take on the line coming
back: the adaptor's echo of the request, then the radio's answer (the
simulator's echo keeps pace with the request, as a loop-back does). At
8N1 a character is 10/9600 s:

    link check  2 characters      read  7      write  11

A command's limit is the settle, then every request the simulator heard
during it (a clean transfer: one link check per phase, 406 reads, 203
writes) at those sizes.

--latency MS puts the simulator's latency timer in, as a USB adaptor's
without a low-latency mode: its bytes come in bursts every MS ms. The link
check looks 3 ms after its request, so a run whose ten tries all miss a
burst ends in "no answer from the radio"; such runs are counted and run
again.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from radio import Radio, image_bytes  # noqa: E402

CHAR_S = 10 / 9600
SETTLE_S = 0.2
GOAL = 1.05
ANSWER_CHARS = {"link check": 2, "read": 7, "write": 11}

COMMANDS = [
    ("read", ["read", "out.rpd"]),
    ("write --no-verify", ["write", "set.rpd", "--no-verify"]),
    ("write", ["write", "set.rpd"]),
    ("verify", ["verify", "set.rpd"]),
]


def limit(heard):
    """The wire limit of the requests heard."""
    chars = 0
    for line in heard:
        kind = "link check" if line.startswith("link check") else line.split()[0]
        chars += ANSWER_CHARS[kind]
    return SETTLE_S + chars * CHAR_S


def timed(args, cwd, radio):
    """The wall time and the wire limit of one run; None when the radio did
    not answer the link check."""
    first = len(radio.heard)
    start = time.monotonic()
    r = subprocess.run(args, cwd=cwd, capture_output=True, text=True)
    took = time.monotonic() - start
    time.sleep(0.05)  # the simulator's last log lines
    if r.returncode != 0:
        if "no answer from the radio" in r.stderr:
            return None
        raise RuntimeError(f"{' '.join(args)}: {r.stderr}")
    return took, limit(radio.heard[first:])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--latency", type=int, default=0)
    opts = parser.parse_args()
    program = os.path.join(os.path.abspath(opts.build), "kb300prog")
    channels = {k: ("15%d.%04d" % (k % 10, 125 * (k % 8)), "16%d.5000" % (k % 10))
                for k in range(99)}
    sim_args = ["--wire-timing"] + (["--latency", str(opts.latency)] if opts.latency else [])

    memory = image_bytes(channels) + bytes(1024 - 812)  # the whole memory file

    with tempfile.TemporaryDirectory() as d, Radio(opts.build, *sim_args, memory=memory) as radio:
        while timed([program, "read", "set.rpd", "--port", radio.path, "--fast-link", "-q"], d,
                    radio) is None:
            pass
        print(f"kb300-radiosim {' '.join(sim_args)} on {radio.path}; median of {opts.runs} runs")
        print(f"{'command':<32} {'seconds':>8} {'limit':>7} {'ratio':>6} {'no answer':>9}")
        for pacing in ([], ["--fast-link"]):
            for name, args in COMMANDS:
                runs, missed = [], 0
                while len(runs) < opts.runs:
                    got = timed([program, *args, "--port", radio.path, "-q", *pacing], d, radio)
                    if got is None:
                        missed += 1
                    else:
                        runs.append(got)
                took = statistics.median(t for t, _ in runs)
                wire = statistics.median(w for _, w in runs)
                label = f"{name} {' '.join(pacing) or '(10 ms steps)'}"
                mark = ""
                if pacing and not opts.latency:
                    mark = "  goal met" if took <= GOAL * wire else f"  over {GOAL} x the wire"
                print(f"{label:<32} {took:8.3f} {wire:7.3f} {took / wire:6.3f} {missed:9d}{mark}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
