#!/usr/bin/env bash
# Builds kb300prog and starts it with the given options.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" run
cmake -S "$top" -B "$top/build" -DKB_TESTS=OFF >/dev/null
# The build's progress on one line; the compiler's messages come through as
# they are.
cmake --build "$top/build" -j"$(nproc)" --target kb300prog kb300-radiosim |
  while IFS= read -r line; do
    if [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then
      printf '\rbuilding kb300prog: %3s%%' "${BASH_REMATCH[1]}"
    fi
  done
printf '\n'
exec "$top/build/kb300prog" "$@"
