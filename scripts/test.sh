#!/usr/bin/env bash
# Builds everything and runs every test: unit, screen and end-to-end tests in
# the debug build (build/); the unit tests again in a Release build (-O3 finds
# warnings the debug build does not), which also makes the Debian package that
# is then checked; and the unit tests in a sanitizer build (clang,
# AddressSanitizer and UndefinedBehaviorSanitizer), which also runs a bounded
# fuzzing of the file reader and the CSV and JSON importers. The Release and
# sanitizer builds start once the debug build is done and run beside its
# tests; their output follows when they end. Each stage's seconds are printed
# at the end.
#
# Usage: scripts/test.sh [--quick]
#   --quick  only the include graph, the debug build, the unit and screen tests
#            and the end-to-end tests
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

# The stages. Each runs in a shell of its own (this script again, with
# --stage), where a failing command ends it.
layers() { python3 "$top/tools/layers/include_graph.py"; }

# -Og: the programs that the end-to-end tests run, and time, go about as fast
# as an optimized build's, for a fifth more compile time than -O0.
debug_build() {
  cmake -S "$top" -B "$top/build" -DKB_TESTS=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-Og -g" >/dev/null
  local targets=(all)
  [ "${KB_TEST_QUICK:-0}" = 1 ] || targets+=(kb_benchmarks)
  cmake --build "$top/build" -j"$jobs" --target "${targets[@]}"
  # Test doubles live under tests/ only; the program must not carry them.
  if nm -C "$top/build/kb300prog" | grep -E "Headless|VirtualClock|RecordingSpeaker|WriteFaults" >&2; then
    echo "kb300prog links test doubles" >&2
    return 1
  fi
}

unit_tests() { ctest --test-dir "$1" -L unit --output-on-failure -j"$jobs"; }

# The end-to-end tests drive real terminals and simulated radios with wire
# timing, mostly waiting: twice as many as there are processors run at once
# (eight at least), each in a tmux server and a directory of its own. The
# whole suite also runs the CLI benchmark once.
e2e_tests() {
  local labels=e2e
  [ "${KB_TEST_QUICK:-0}" = 1 ] || labels="e2e|bench"
  ctest --test-dir "$top/build" -L "$labels" --output-on-failure -j$(( jobs < 4 ? 8 : 2 * jobs ))
}

release_build() {
  cmake -S "$top" -B "$top/build-release" -DKB_TESTS=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$top/build-release" -j"$jobs"
}

# The package is made from the same Release build.
package() {
  "$top/scripts/package.sh"
  bash "$top/tests/package/check_package.sh" "$top"/build-release/kb300prog_*.deb
}

sanitizer_build() {
  "$top/scripts/fuzz.sh" --configure
  cmake --build "$top/build-asan" -j"$jobs" --target kb_unit_tests kb_fuzz_targets
}

sanitizer_tests() {
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$top/tests/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1 unit_tests "$top/build-asan"
}

fuzz() { "$top/scripts/fuzz.sh" "${KB_FUZZ_SECONDS:-60}"; }

if [ "${1:-}" = --stage ]; then
  shift
  "$@"
  exit 0
fi

case "${1:-}" in
  "") KB_TEST_QUICK=0 ;;
  --quick) KB_TEST_QUICK=1 ;;
  *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac
export KB_TEST_QUICK
"$top/scripts/deps.sh" test

# The stages' seconds and results, one line each: lane, stage, seconds, result.
times=$(mktemp)

# Every stage of the debug build and each other build's lane run in a process
# group of their own, so that Ctrl+C reaches this script alone, which then
# hands it on to them all (the end-to-end tests end their tmux servers on it).
declare -A lane_pid lane_log
running=
end_all() {
  local pid
  for pid in $running "${lane_pid[@]}"; do
    kill -INT -- "-$pid" 2>/dev/null || true
  done
  rm -f "$times"
}
trap end_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# in_group COMMAND...: runs the command in a process group of its own and
# waits for it.
in_group() {
  set -m
  "$@" </dev/null &
  set +m
  running=$!
  local status=0
  wait "$running" || status=$?
  running=
  return $status
}

# stage NAME [--nice] FUNCTION [ARGUMENTS]: runs a stage (with --nice at a
# lower priority) and keeps its time.
stage() {
  local name=$1 start=$EPOCHREALTIME status=0 command=()
  shift
  if [ "$1" = --nice ]; then
    command=(nice -n 10)
    shift
  fi
  command+=(bash "$top/scripts/test.sh" --stage "$@")
  echo "== $name"
  if [ -n "${lane:-}" ]; then
    "${command[@]}" || status=$?
  else
    in_group "${command[@]}" || status=$?
  fi
  printf '%s\t%s\t%s\t%s\n' "${lane:-debug}" "$name" \
    "$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')" \
    "$([ $status -eq 0 ] && echo ok || echo FAILED)" >>"$times"
  return $status
}

# The builds beside the end-to-end tests run at a lower priority, so that the
# tests' waits are not held up; the fuzzers at the normal one: their time is
# fixed, so what they reach depends on the processor they get.
release_lane() {
  stage "release build" --nice release_build &&
    stage "release unit tests" unit_tests "$top/build-release" &&
    stage package package
}

sanitizer_lane() {
  stage "sanitizer build" --nice sanitizer_build &&
    stage "sanitizer unit tests" sanitizer_tests &&
    stage fuzz fuzz
}

# start_lane NAME FUNCTION LOG: runs a lane's stages in the background, their
# output in LOG.
start_lane() {
  mkdir -p "$(dirname "$3")"
  set -m
  lane=$1 "$2" >"$3" 2>&1 </dev/null &
  set +m
  lane_pid[$1]=$!
  lane_log[$1]=$3
}

begin=$EPOCHREALTIME
failed=0
stage "include graph" layers || failed=1
if [ $failed -eq 0 ]; then
  stage "debug build" debug_build || failed=1
fi
if [ $failed -eq 0 ] && [ "$KB_TEST_QUICK" = 0 ]; then
  start_lane release release_lane "$top/build/test-release.log"
  start_lane sanitizer sanitizer_lane "$top/build/test-sanitizer.log"
fi
if [ $failed -eq 0 ]; then
  stage "unit and screen tests" unit_tests "$top/build" || failed=1
  stage "end-to-end tests" e2e_tests || failed=1
fi
for name in release sanitizer; do
  [ -n "${lane_log[$name]:-}" ] || continue
  wait "${lane_pid[$name]}" || failed=1
  unset "lane_pid[$name]"
  echo "==== the $name build's stages (${lane_log[$name]})"
  cat "${lane_log[$name]}"
done

echo "== seconds per stage"
awk -F'\t' '{ printf "  %-9s %-22s %7s  %s\n", $1, $2, $3, $4 }' "$times"
awk -v a="$begin" -v b="$EPOCHREALTIME" 'BEGIN { printf "  %-32s %7.1f\n", "total", b - a }'
exit $failed
