#!/usr/bin/env bash
# Fuzzes the programming-file reader and the CSV and JSON importers with
# libFuzzer, both at once, the given number of seconds divided between them,
# in the sanitizer build (build-asan: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, the unit tests beside the fuzz targets).
# Usage: scripts/fuzz.sh SECONDS
#        scripts/fuzz.sh --configure    (only sets the sanitizer build up)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-asan"

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh needs clang++ with libFuzzer: apt-get install clang libclang-rt-dev" >&2
  exit 1
fi
# A sanitizer build made by another compiler is made again.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DKB_SANITIZE=ON -DKB_FUZZ=ON -DKB_TESTS=ON \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
[ "${1:-}" = --configure ] && exit 0
seconds=${1:?usage: scripts/fuzz.sh SECONDS}
cmake --build "$build" -j"$(nproc)" --target kb_fuzz_targets
rpd_seconds=$(( (seconds + 1) / 2 ))
exchange_seconds=$(( seconds - rpd_seconds ))

# Seeds: complete files as the writer makes them (the first byte of an input
# only chooses where the reader's blocks split), so the run starts past the header.
corpus="$build/corpus-rpd_reader"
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


# Seeds of the importers (the first byte of an input chooses the options):
# this program's CSV, a channel list of the other tool, a JSON set.
corpus="$build/corpus-exchange_reader"
mkdir -p "$corpus"
python3 - "$corpus" <<'PY'
import json, sys, pathlib
out = pathlib.Path(sys.argv[1])
cols = "Channel,RxFreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit"
csv = cols + "\r\n1,150.0000,150.5000,D023N,67.0,12.5,Off,On,On,Off,Off\r\n" \
      "2,\"160.0125\",,Ext,None,25,On,Off,Off,On,On\r\n99,174.9950,148.0000,D754I,254.1,25,Off,Off,On,Off,Off\r\n"
loc = ("Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,"
       "CrossMode,Mode,TStep,Skip\r\n0,A,150.000000,,0.600000,Tone,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,\r\n"
       "1,\"B, c\",151.000000,+,0.600000,DTCS,88.5,88.5,047,NR,023,Tone->Tone,NFM,5.00,S\r\n"
       "2,C,152.000000,split,160.000000,Cross,67.0,71.9,023,RN,431,DTCS->Tone,FM,5.00,\r\n")
chan = lambda n, rx, tx: {"Channel": n, "RxFreq": rx, "TxFreq": tx, "RxTone": "67.0", "TxTone": "D023I",
                          "Spacing": "12.5", "BCL": "Off", "BCLO": "Off", "Scan": "On", "Penalty": "Off",
                          "TxInhibit": "Off", "RxInhibit": "On"}
js = {"Model": "KB300U", "SerialNumber": "123456", "HomeChannel": 5, "PriorityChannel": 7, "PriorityScan": "On",
      "PrioritySample": 1.5, "PowerSaving": 600, "TimeOutStep": 12, "Beep": "Off", "Scan": "On",
      "ScanAttack": 2, "ScanResume": 3, "LastChannel": 0, "ComPort": "COM1",
      "Channels": [chan(1, "450.0000", "455.0125"), chan(2, "469.9950", "")]}
for name, text in [("csv", csv), ("location", loc), ("json", json.dumps(js, indent=2))]:
    for opt in (0, 9, 27):
        (out / f"{name}-{opt}").write_bytes(bytes([opt]) + text.encode())
PY

# fuzz WHAT TARGET SECONDS MAX_LEN: one fuzzer, its output in a log of its own.
pids=()
fuzz() {
  echo "fuzzing $1 for ${3}s"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/tests/$2" -max_total_time="$3" -max_len="$4" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$build/corpus-${2#fuzz_}" </dev/null >"$build/$2.log" 2>&1 &
  pids+=($!)
}
fuzz "the file reader" fuzz_rpd_reader "$rpd_seconds" 6000
fuzz "the CSV and JSON importers" fuzz_exchange_reader "$exchange_seconds" 8000
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
cat "$build/fuzz_rpd_reader.log" "$build/fuzz_exchange_reader.log"
exit $status
