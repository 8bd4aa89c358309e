#!/usr/bin/env bash
# Builds everything and runs every test: unit, screen and end-to-end tests,
# the unit tests again in a Release build (-O3 finds warnings the default
# build does not) and under AddressSanitizer and UndefinedBehaviorSanitizer,
# a bounded fuzzing run over the file reader and the CSV and JSON importers,
# and the Debian package, built and checked.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/deps.sh" test

echo "== build"
cmake -S "$top" -B "$top/build" -DKB_TESTS=ON >/dev/null
cmake --build "$top/build" -j"$jobs"

# Test doubles live under tests/ only; the program must not carry them.
if nm -C "$top/build/kb300prog" | grep -E "Headless|VirtualClock|RecordingSpeaker|WriteFaults" >&2; then
  echo "kb300prog links test doubles" >&2
  exit 1
fi

# No folder of src/ includes one above it.
echo "== layers"
python3 "$top/tools/layers/include_graph.py"

echo "== unit and screen tests"
ctest --test-dir "$top/build" -L unit --output-on-failure -j"$jobs"

# The end-to-end tests drive real terminals and a simulated radio with wire
# timing; a few at a time keeps them clear of each other.
echo "== end-to-end tests"
ctest --test-dir "$top/build" -L e2e --output-on-failure -j2

echo "== release build"
cmake -S "$top" -B "$top/build-release" -DKB_TESTS=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build-release" -j"$jobs"
ctest --test-dir "$top/build-release" -L unit --output-on-failure -j"$jobs"

echo "== package"
"$top/scripts/package.sh"
bash "$top/tests/package/check_package.sh" "$top"/build-package/kb300prog_*.deb

echo "== fuzz"
bash "$top/scripts/fuzz.sh" "${KB_FUZZ_SECONDS:-60}"

echo "== sanitizers"
cmake -S "$top" -B "$top/build-asan" -DKB_TESTS=ON -DKB_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$top/build-asan" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$top/tests/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir "$top/build-asan" -L unit --output-on-failure -j"$jobs"
