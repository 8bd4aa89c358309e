#!/usr/bin/env bash
# Builds the fuzz target of the programming-file reader with clang and
# libFuzzer in build-fuzz and runs it for the given number of seconds.
# Usage: scripts/fuzz.sh SECONDS
set -euo pipefail
seconds=${1:?usage: scripts/fuzz.sh SECONDS}
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh needs clang++ with libFuzzer: apt-get install clang libclang-rt-dev" >&2
  exit 1
fi

cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DKB_FUZZ=ON -DKB_TESTS=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_rpd_reader

# Seeds: complete files as the writer makes them (the first byte of an input
# only chooses where the reader's blocks split), so the run starts past the header.
corpus="$build/corpus-rpd"
mkdir -p "$corpus"
python3 - "$corpus" <<'PY'
import random, sys, pathlib
out = pathlib.Path(sys.argv[1])
def rpd(entries, eol="\r\n"):
    text = "PC Programmer Data For Radio" + eol
    for k, e in enumerate(entries):
        text += e + " "
        if (k + 1) % 16 == 0 and k + 1 < len(entries):
            text += eol
    return text
empty = ["10", "00", "00", "00", "01", "01", "01", "00", "00", "00", "06"] + ["00"] * 5
empty += ["10", "00", "00", "__", "__", "__", "__", "__"] * 99 + ["00"]
rnd = random.Random(300)
chan = list(empty)
for k in range(99):
    a = 16 + 8 * k
    chan[a:a + 8] = ["%02X" % rnd.choice([0xD2, 0x50, 0x12]), "%02X" % rnd.randrange(0, 0x86),
                     "%02X" % rnd.choice([0, 9, 0x33, 0xFF]), "%d%d" % (rnd.randrange(4, 8), rnd.randrange(10)),
                     "%d%d" % (rnd.randrange(10), rnd.randrange(10)), "%d%d" % (rnd.choice([0, 2, 5, 7]), 5),
                     "%d%d" % (rnd.randrange(10), rnd.randrange(10)), "%d%d" % (rnd.randrange(10), rnd.choice([0, 5]))]
uhf = list(chan)
uhf[0], uhf[10] = "20", "07"
nomodel = list(chan)
nomodel[0] = "00"
for name, entries, eol in [("empty", empty, "\r\n"), ("channels", chan, "\r\n"),
                           ("uhf-lf", uhf, "\n"), ("nomodel", nomodel, "\r\n")]:
    (out / name).write_bytes(b"\x00" + rpd(entries, eol).encode())
PY

echo "fuzzing the file reader for ${seconds}s"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "$build/tests/fuzz_rpd_reader" -max_total_time="$seconds" -max_len=6000 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 "$corpus" </dev/null
