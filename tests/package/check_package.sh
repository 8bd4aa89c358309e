#!/usr/bin/env bash
# Checks a Debian package of kb300prog as a dealer's PC would get it: its
# name, control fields and files, the unpacked programs and manual pages,
# lintian where it is installed, and Tab in bash over the packaged completion.
# Usage: tests/package/check_package.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "${1:?usage: check_package.sh PACKAGE.deb}")
top=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

version=$(sed -n 's/^project(kb300prog VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "kb300prog_${version}_${arch}.deb" ] || fail "package name $(basename "$deb")"

echo "== control"
dpkg-deb --info "$deb"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = kb300prog ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Section)" ] || fail "no Section"
[ "$(field Description | wc -l)" -gt 3 ] || fail "no long description"
[ "$(field Suggests)" = cups-client ] || fail "Suggests: $(field Suggests)"
for library in libc6 libncursesw6 libstdc++6; do
  [[ "$(field Depends)" == *"$library "* ]] || fail "Depends lacks $library: $(field Depends)"
done

echo "== contents"
dpkg-deb --contents "$deb"
dpkg-deb -x "$deb" "$scratch/root"
root="$scratch/root"
for f in usr/bin/kb300prog usr/bin/kb300-radiosim \
         usr/share/man/man1/kb300prog.1.gz usr/share/man/man1/kb300-radiosim.1.gz \
         usr/share/bash-completion/completions/kb300prog \
         usr/share/bash-completion/completions/kb300-radiosim \
         usr/share/doc/kb300prog/README.md usr/share/doc/kb300prog/copyright \
         usr/share/doc/kb300prog/changelog.gz usr/lib/udev/rules.d/60-kb300prog.rules; do
  [ -f "$root/$f" ] || fail "missing /$f"
done
rules="$root/usr/lib/udev/rules.d/60-kb300prog.rules"
for vendor in 0403 067b 1a86 10c4; do
  grep -q "^ATTRS{idVendor}==\"$vendor\", GROUP=\"dialout\", MODE=\"0660\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"$" \
    "$rules" 2>/dev/null || fail "the udev rule does not give vendor $vendor to dialout, away from ModemManager"
done
for program in kb300prog kb300-radiosim; do
  info=$(file -b "$root/usr/bin/$program")
  [[ $info == *", stripped"* ]] || fail "$program is not stripped: $info"
done

echo "== programs"
"$root/usr/bin/kb300prog" --version
[[ "$("$root/usr/bin/kb300prog" --version)" == "kb300prog ${version%.*}"* ]] ||
  fail "kb300prog --version does not give $version"
"$root/usr/bin/kb300-radiosim" --version >/dev/null || fail "kb300-radiosim --version"
"$root/usr/bin/kb300prog" --no-config completion bash | cmp -s - "$root/usr/share/bash-completion/completions/kb300prog" ||
  fail "the packaged completion is not what kb300prog completion bash prints"

echo "== manual pages"
for page in kb300prog kb300-radiosim; do
  out=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>"$scratch/man.err") ||
    fail "man -l $page"
  [ ! -s "$scratch/man.err" ] || fail "man -l $page: $(cat "$scratch/man.err")"
  [[ $out == *"EXIT STATUS"* || $out == *"OPTIONS"* ]] || fail "man -l $page shows no page"
done
[[ "$(MANWIDTH=80 man -l "$root/usr/share/man/man1/kb300prog.1.gz")" == *"completion bash"* ]] ||
  fail "the manual page does not name completion bash"

echo "== lintian"
if command -v lintian >/dev/null; then
  lintian --fail-on error --display-info "$deb" || fail "lintian found errors"
else
  echo "lintian is not installed: skipped"
fi

echo "== completion"
mkdir "$scratch/work"
touch "$scratch/work/fleet.RPD" "$scratch/work/plan.csv"
check_tab() {
  local line=$1 want=$2 got
  got=$(cd "$scratch/work" && bash "$top/tests/support/complete_words.sh" \
        "$root/usr/share/bash-completion/completions/kb300prog" "$line")
  [ "$got" = "$want" ] || fail "'$line<Tab>' gives '$got', not '$want'"
}
check_tab "kb300prog wr" "write"
check_tab "kb300prog write fl" "fleet.RPD"
formats=$(cd "$scratch/work" && bash "$top/tests/support/complete_words.sh" \
          "$root/usr/share/bash-completion/completions/kb300prog" "kb300prog export --format ")
echo "export --format: $formats"
printf 'Channel,RxFreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit\n' \
  >"$scratch/work/plan.csv"
printf '1,150.0125,150.0125,67.0,None,12.5,Off,Off,On,Off,Off\n' >>"$scratch/work/plan.csv"
"$root/usr/bin/kb300prog" import "$scratch/work/plan.csv" -o "$scratch/work/plan.RPD" ||
  fail "import into a programming file"
for f in csv json; do
  [[ " $formats " == *" $f "* ]] || fail "export --format offers no $f"
done
for f in $formats; do
  "$root/usr/bin/kb300prog" export "$scratch/work/plan.RPD" --format "$f" >/dev/null ||
    fail "export takes no --format $f, which Tab offers"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures package checks failed" >&2
  exit 1
fi
echo "the package checks passed"
