#!/usr/bin/env bash
# Installs what building and testing need on Debian, when it is missing.
# Usage: scripts/deps.sh [run|package|test]
set -euo pipefail
want=(g++ cmake make pkg-config ccache libncurses-dev libcli11-dev nlohmann-json3-dev)
case "${1:-run}" in
  package) want+=(dpkg-dev file) ;;
  test) want+=(libgtest-dev tmux python3 clang libclang-rt-dev dpkg-dev file lintian man-db
               bash-completion) ;;
esac
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
