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
# On the desktop: a valid menu entry that starts the launcher, the icon it names, valid AppStream
# metadata; the launcher prepares a play folder and starts the game there.
app=usr/share/applications/org.korvalis.Korvalis.desktop
meta=usr/share/metainfo/org.korvalis.Korvalis.metainfo.xml
for f in "$app" "$meta" usr/share/icons/hicolor/scalable/apps/org.korvalis.Korvalis.svg \
         usr/libexec/korvalis/play; do
    [ -e "$work/root/$f" ] || fail "$f is not in the package"
done
desktop-file-validate "$work/root/$app" || fail "desktop-file-validate $app"
appstreamcli validate --no-net "$work/root/$meta" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "appstreamcli validate $meta"; }
grep -qx 'Exec=/usr/libexec/korvalis/play' "$work/root/$app" || fail "the menu entry's Exec"
[ -x "$work/root/usr/libexec/korvalis/play" ] || fail "the launcher is not executable"
played=$(XDG_DATA_HOME="$work/home" "$work/root/usr/libexec/korvalis/play" --version </dev/null)
[[ "$played" == "korvalis "* ]] || fail "the launcher's game said '$played'"
[ -e "$work/home/korvalis/TRAINING.KV" ] || fail "the launcher made no play folder with the scenarios"
echo "package: $(basename "$deb"): $depends"
