#!/usr/bin/env bash
# Builds a Release configuration in build-package and makes the Debian
# package of both programs there with CPack: its path is the last line out.
# Install it with: apt install ./build-package/kb300prog_<version>_<arch>.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-package"
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
"$top/scripts/deps.sh" package

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKB_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs"
rm -f "$build"/kb300prog_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/kb300prog_*.deb
