#!/usr/bin/env bash
# Makes the Debian package of both programs with CPack in the Release build
# (build-release, the one scripts/test.sh tests): its path is the last line out.
# Install it with: apt install ./build-release/kb300prog_<version>_<arch>.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-release"
"$top/scripts/deps.sh" package

# A new build leaves the tests out; one that has them keeps them.
tests=()
[ -f "$build/CMakeCache.txt" ] || tests=(-DKB_TESTS=OFF)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release "${tests[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/kb300prog_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/kb300prog_*.deb
