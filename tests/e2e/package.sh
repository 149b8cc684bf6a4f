# The Debian package: built by CPack from this build, unpacked into a fresh folder, its programs,
# scenarios and manual pages in place, its dependencies installed here, and the game starts.
# Usage: bash package.sh <path-to-korvalis> <build-dir>
set -euo pipefail
build=${2:?usage: package.sh <path-to-korvalis> <build-dir>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/korvalis_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no .deb made"
dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/korvalis usr/bin/korvalis-scenario usr/bin/korvalis-sim \
         usr/share/korvalis/TRAINING.KV usr/share/korvalis/TRAINING.LND \
         usr/share/man/man6/korvalis.6 usr/share/man/man6/korvalis-scenario.6; do
    [ -e "$work/root/$f" ] || fail "$f is not in the package"
done
# Every dependency is a package, and installed on this machine (where the game runs).
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libncursesw6' <<<"$depends" || fail "no dependency on the curses library: $depends"
for p in $(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/ //g' | grep -v '^$'); do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
        fail "dependency $p is not installed"
done
version=$("$work/root/usr/bin/korvalis" --version)
[[ "$version" == "korvalis "* ]] || fail "korvalis --version said '$version'"
man -l "$work/root/usr/share/man/man6/korvalis.6" 2>/dev/null | grep -q 'surface naval battles' ||
    grep -q 'surface naval battles' "$work/root/usr/share/man/man6/korvalis.6" || fail "man page"
echo "package: $(basename "$deb"): $depends"
