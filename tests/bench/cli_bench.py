"""The command line's transfers against kb300-radiosim with wire timing, as
ratios to the 9600-baud wire limit of their exchanges.

    python3 tests/bench/cli_bench.py --build build [--runs 3]

Each figure is the wall time of the whole command (process start to exit,
the port's 200 ms settle included), the median of --runs runs, for read,
write --no-verify, write (with its read-back) and verify, with the default
10 ms pacing and with --fast-link.

The wire limit of an exchange is the time its bytes take on the line coming
back: the adaptor's echo of the request, then the radio's answer (the
simulator's echo keeps pace with the request, as a loop-back does). At
8N1 a character is 10/9600 s:

    link check  2 characters      read  7      write  11

A transfer's limit is the settle, then its link check and exchanges: a read
is 406 read exchanges (two per block), a write 203. The fast link takes an
answer once the line has stayed quiet for one more character, to see that no
byte follows it; the second ratio counts that character into the limit
(3, 8 and 12 characters), the floor the link can reach.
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
BLOCKS = 203
GOAL = 1.1


def limit(link_checks, reads, writes, quiet=0):
    """The wire limit of a command, with quiet extra characters per exchange."""
    chars = link_checks * (2 + quiet) + reads * (7 + quiet) + writes * (11 + quiet)
    return SETTLE_S + chars * CHAR_S


# Each command: its arguments (FILE is replaced), and its exchanges.
COMMANDS = [
    ("read", ["read", "out.rpd"], (1, 2 * BLOCKS, 0)),
    ("write --no-verify", ["write", "set.rpd", "--no-verify"], (1, 0, BLOCKS)),
    ("write", ["write", "set.rpd"], (2, 2 * BLOCKS, BLOCKS)),
    ("verify", ["verify", "set.rpd"], (1, 2 * BLOCKS, 0)),
]


def timed(args, cwd):
    start = time.monotonic()
    r = subprocess.run(args, cwd=cwd, capture_output=True, text=True)
    took = time.monotonic() - start
    if r.returncode != 0:
        raise RuntimeError(f"{' '.join(args)}: {r.stderr}")
    return took


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=3)
    opts = parser.parse_args()
    program = os.path.join(os.path.abspath(opts.build), "kb300prog")
    channels = {k: ("15%d.%04d" % (k % 10, 125 * (k % 8)), "16%d.5000" % (k % 10))
                for k in range(99)}

    with tempfile.TemporaryDirectory() as d, Radio(opts.build, "--wire-timing",
                                                   memory=image_bytes(channels)) as radio:
        timed([program, "read", "set.rpd", "--port", radio.path, "--fast-link", "-q"], d)
        print(f"kb300-radiosim --wire-timing on {radio.path}; median of {opts.runs} runs")
        print(f"{'command':<32} {'seconds':>8} {'limit':>7} {'ratio':>6}"
              f" {'limit+1ch':>10} {'ratio':>6}")
        for pacing in ([], ["--fast-link"]):
            for name, args, exchanges in COMMANDS:
                runs = [timed([program, *args, "--port", radio.path, "-q", *pacing], d)
                        for _ in range(opts.runs)]
                took = statistics.median(runs)
                bare, quiet = limit(*exchanges), limit(*exchanges, quiet=1)
                label = f"{name} {' '.join(pacing) or '(10 ms steps)'}"
                mark = ""
                if pacing:
                    mark = "  goal met" if took <= GOAL * bare else f"  over {GOAL} x the wire"

                print(f"{label:<32} {took:8.3f} {bare:7.3f} {took / bare:6.3f}"
                      f" {quiet:10.3f} {took / quiet:6.3f}{mark}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
