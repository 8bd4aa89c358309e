#!/usr/bin/env bash
# Builds kb300prog and starts it with the given options.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" run
cmake -S "$top" -B "$top/build" -DKB_TESTS=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target kb300prog kb300-radiosim >/dev/null
exec "$top/build/kb300prog" "$@"
