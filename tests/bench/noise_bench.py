"""The command line's transfers on a poor line: kb300-radiosim --wire-timing
on a pseudo-terminal flipping bits, losing bytes or going dead, the built
kb300prog reading, writing (with its read-back) and verifying the full
99-channel set, many seeded runs side by side.

    python3 tests/bench/noise_bench.py --build build [--runs 50] [--jobs 12]
        [--noise flip,drop,bounce] [--commands read,write,verify]
        [--pacings default,fast] [--extra-byte-runs 50] [--load N]

Each case is run --runs times, seeds 1 to --runs, at the default 10 ms
pacing and with --fast-link:

    clean         no noise: the time the others are held against
    flip 0.001    --flip 0.001: one byte to the program in 1000 has a bit flipped
    drop 0.001    --drop 0.001: one byte to the program in 1000 is lost
    bounce        --bounce 300:4000: the line dead for 300 ms in every 4 s

and every run is judged against the truth:

    right         exit 0, and the file read (or the simulator's memory after
                  a write) holds the set exactly
    failed        exit 1 with a message; the file is not written
    wrong         exit 0 with a wrong file or a wrongly written radio
    false diff    a verify or a read-back that reports a difference the
                  radio does not have

and its wall time (process start to exit, the port's settle included),
as the mean and the median of the right runs over the clean runs' median.

The runs of the fast link's byte too many follow (kb300-radiosim
--extra-byte, write --fast-link --any-band, spread among the others, which
load the machine, with --load N busy processes more): each must stop at
0000 H.
"""

import argparse
import collections
import concurrent.futures
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from expected_image import vhf_file_bytes  # noqa: E402
from radio import image_bytes  # noqa: E402

NOISES = {
    "clean": [],
    "flip": ["--flip", "0.001"],
    "drop": ["--drop", "0.001"],
    "bounce": ["--bounce", "300:4000"],
}
NOISE_NAMES = {"clean": "clean", "flip": "flip 0.001", "drop": "drop 0.001",
               "bounce": "bounce 300:4000"}
COMMANDS = ("read", "write", "verify")
PACINGS = {"default": [], "fast": ["--fast-link"]}
CHANNELS = {k: ("15%d.%04d" % (k % 10, 125 * (k % 8)), "16%d.5000" % (k % 10)) for k in range(99)}
RUN_TIMEOUT_S = 180
GOAL_RIGHT = 49  # of 50
GOAL_TIME = 1.10


class Simulator:
    """kb300-radiosim on a new pseudo-terminal with its memory in a file."""

    def __init__(self, build, directory, memory, args):
        self.memory = os.path.join(directory, "radio.mem")
        with open(self.memory, "wb") as f:
            f.write(memory)
        self.proc = subprocess.Popen(
            [os.path.join(build, "kb300-radiosim"), "--wire-timing", "--memory", self.memory, *args],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.path = self.proc.stdout.readline().strip()
        if not self.path.startswith("/dev/"):
            raise RuntimeError(f"kb300-radiosim {' '.join(args)}: no pseudo-terminal")

    def stop(self):
        """Ends the simulator, which writes its memory; the memory."""
        self.proc.terminate()
        self.proc.wait(10)
        with open(self.memory, "rb") as f:
            return f.read()


def one_run(build, truth, set_file, command, noise, pacing, seed):
    """One transfer: (command, noise, pacing, verdict, seconds, last line)."""
    with tempfile.TemporaryDirectory(prefix="kb-noise-") as d:
        held = truth if command in ("read", "verify") else bytes(1024)
        sim = Simulator(build, d, held, [*NOISES[noise], "--seed", str(seed)])
        with open(os.path.join(d, "set.rpd"), "wb") as f:
            f.write(set_file)
        file = "out.rpd" if command == "read" else "set.rpd"
        start = time.monotonic()
        try:
            r = subprocess.run([os.path.join(build, "kb300prog"), command, file, "--port", sim.path,
                                *PACINGS[pacing]],
                               cwd=d, capture_output=True, text=True, timeout=RUN_TIMEOUT_S)
        finally:
            took = time.monotonic() - start
            memory = sim.stop()
        lines = r.stderr.strip().splitlines()
        last = lines[-1] if lines else ""
        out = os.path.join(d, "out.rpd")
        if r.returncode == 0:
            if command == "read":
                with open(out, "rb") as f:
                    right = f.read() == set_file
            else:
                right = memory[:812] == truth[:812]
            verdict = "right" if right else "wrong"
        elif "differs from the file" in r.stderr and memory[:812] == truth[:812]:
            verdict = "false diff"
        else:
            verdict = "failed"
            if command == "read" and os.path.exists(out):
                verdict = "wrong"  # a failed read that still wrote its file
        return command, noise, pacing, verdict, took, last.replace(sim.path, "PORT")


def extra_byte_run(build, set_file):
    """The fast link's byte too many: where the write stopped."""
    with tempfile.TemporaryDirectory(prefix="kb-extra-") as d:
        sim = Simulator(build, d, bytes(1024), ["--extra-byte"])
        with open(os.path.join(d, "o.rpd"), "wb") as f:
            f.write(set_file)
        try:
            r = subprocess.run([os.path.join(build, "kb300prog"), "write", "o.rpd", "--port",
                                sim.path, "--fast-link", "--any-band"],
                               cwd=d, capture_output=True, text=True, timeout=RUN_TIMEOUT_S)
        finally:
            sim.stop()
        last = r.stderr.strip().splitlines()[-1]
        return last.split(": ", 1)[-1].replace(sim.path, "PORT")


def clean_write(build, set_file):
    """The memory of a radio that the set was written into on a clean line:
    the set's bytes, then the spare record's last three as the program
    writes them."""
    with tempfile.TemporaryDirectory(prefix="kb-noise-") as d:
        sim = Simulator(build, d, bytes(1024), [])
        with open(os.path.join(d, "set.rpd"), "wb") as f:
            f.write(set_file)
        try:
            subprocess.run([os.path.join(build, "kb300prog"), "write", "set.rpd", "--port", sim.path,
                            "-q"], cwd=d, check=True, timeout=RUN_TIMEOUT_S)
        finally:
            memory = sim.stop()
    expected = image_bytes(CHANNELS)
    if memory[:809] != expected[:809]:
        raise RuntimeError("a clean write did not give the set's bytes")
    return memory


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=50)
    parser.add_argument("--jobs", type=int, default=12)
    parser.add_argument("--noise", default="flip,drop,bounce",
                        help="the noises besides the clean line, comma-separated")
    parser.add_argument("--commands", default=",".join(COMMANDS))
    parser.add_argument("--pacings", default=",".join(PACINGS))
    parser.add_argument("--extra-byte-runs", type=int, default=50)
    parser.add_argument("--load", type=int, default=0,
                        help="busy processes beside the runs, for a loaded machine")
    opts = parser.parse_args()
    build = os.path.abspath(opts.build)
    set_file = vhf_file_bytes(CHANNELS)
    truth = clean_write(build, set_file)
    noises = ["clean"] + [n for n in opts.noise.split(",") if n]
    commands = opts.commands.split(",")
    pacings = opts.pacings.split(",")

    started = time.monotonic()
    load = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(opts.load)]
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=opts.jobs) as pool:
            cases = [(c, n, p, seed) for seed in range(1, opts.runs + 1) for n in noises
                     for c in commands for p in pacings]
            # The byte too many's runs spread among the others, which load the machine.
            every = max(1, len(cases) // max(1, opts.extra_byte_runs))
            runs, extra = [], []
            for i, case in enumerate(cases):
                runs.append(pool.submit(one_run, build, truth, set_file, *case))
                if i % every == 0 and len(extra) < opts.extra_byte_runs:
                    extra.append(pool.submit(extra_byte_run, build, set_file))
            while len(extra) < opts.extra_byte_runs:
                extra.append(pool.submit(extra_byte_run, build, set_file))
            results = [f.result() for f in runs]
            stops = collections.Counter(f.result() for f in extra)
    finally:
        for p in load:
            p.kill()
            p.wait()
    minutes = (time.monotonic() - started) / 60

    by_case = collections.defaultdict(list)
    for command, noise, pacing, verdict, took, last in results:
        by_case[command, noise, pacing].append((verdict, took, last))
    clean = {}
    for (command, noise, pacing), rows in by_case.items():
        if noise == "clean":
            clean[command, pacing] = statistics.median(t for v, t, _ in rows if v == "right")

    print(f"kb300-radiosim --wire-timing on a pty, {opts.runs} seeded runs per case, "
          f"{opts.jobs} side by side, {minutes:.1f} minutes")
    print(f"{'command':<8} {'line':<16} {'pacing':<8} {'right':>5} {'failed':>6} {'wrong':>5} "
          f"{'false diff':>10} {'mean x':>7} {'median x':>8} {'clean s':>7}")
    notes = []
    for command in commands:
        for noise in noises:
            for pacing in pacings:
                rows = by_case[command, noise, pacing]
                count = collections.Counter(v for v, _, _ in rows)
                times = [t for v, t, _ in rows if v == "right"]
                base = clean[command, pacing]
                mean = statistics.mean(times) / base if times else float("nan")
                median = statistics.median(times) / base if times else float("nan")
                print(f"{command:<8} {NOISE_NAMES[noise]:<16} {pacing:<8} {count['right']:>5} "
                      f"{count['failed']:>6} {count['wrong']:>5} {count['false diff']:>10} "
                      f"{mean:7.3f} {median:8.3f} {base:7.2f}")
                for v, _, last in rows:
                    if v != "right":
                        notes.append(f"  {command} {NOISE_NAMES[noise]} {pacing}: {v}: {last}")
                if noise != "clean" and count["right"] < GOAL_RIGHT * opts.runs / 50:
                    notes.append(f"  {command} {NOISE_NAMES[noise]} {pacing}: under "
                                 f"{GOAL_RIGHT} of 50 right")
                if noise in ("flip", "drop") and mean > GOAL_TIME:
                    notes.append(f"  {command} {NOISE_NAMES[noise]} {pacing}: over "
                                 f"{GOAL_TIME} x the clean line")
    if notes:
        print("\n".join(["runs not right, goals missed:"] + notes))
    if opts.extra_byte_runs:
        print(f"write --fast-link --any-band, kb300-radiosim --extra-byte, "
              f"{opts.extra_byte_runs} runs among the others:")
        for stop, n in stops.most_common():
            print(f"  {n:3d}  {stop}")
    wrong = sum(1 for r in results if r[3] in ("wrong", "false diff"))
    off = sum(n for stop, n in stops.items() if "0000 H" not in stop)
    return 1 if wrong or off else 0


if __name__ == "__main__":
    sys.exit(main())
