#!/usr/bin/env bash
# The scenario tool as a user runs it: round trip, checks, refusals and usage errors.
# Usage: bash scenario_tool.sh <path-to-korvalis> <build-dir>
source "$(dirname "$0")/lib.sh" "$@"
set -o pipefail
tool="$KV_BUILD/korvalis-scenario"
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$KV_DIR

lines() { wc -l <"$1" | tr -d ' '; }

[ -x "$tool" ] || { echo "FAIL: no $tool"; exit 1; }

# Usage errors.
kv_expect 2 "no arguments" -- "$tool"
grep -q '^usage: korvalis-scenario' "$work/err" || kv_fault "no usage line"
kv_expect 2 "unknown command" -- "$tool" frobnicate x
kv_expect 2 "compile without output" -- "$tool" compile "$src/scenarios/training.toml"
kv_expect 2 "check of an unknown kind" -- "$tool" check "$src/CMakeLists.txt"

# Every bundled scenario: check clean, compile, decompile, compile again: the same bytes.
for t in "$src"/scenarios/*.toml; do
    n=$(basename "$t" .toml)
    kv_expect 0 "check $n.toml" -- "$tool" check "$t"
    grep -q 'warning' "$work/out" && kv_fault "$n.toml has warnings: $(cat "$work/out")"
    kv_expect 0 "compile $n" -- "$tool" compile "$t" "$work/$n.kv"
    kv_expect 0 "decompile $n" -- "$tool" decompile "$work/$n.kv"
    cp "$work/out" "$work/$n.again.toml"
    kv_expect 0 "compile decompiled $n" -- "$tool" compile "$work/$n.again.toml" "$work/$n.again.kv"
    cmp -s "$work/$n.kv" "$work/$n.again.kv" ||
        kv_fault "$n: decompile then compile changed the bytes"
    kv_expect 0 "check $n.kv" -- "$tool" check "$work/$n.kv"
done
for l in "$src"/scenarios/*.lnd "$src"/scenarios/*.kvs; do
    kv_expect 0 "check $(basename "$l")" -- "$tool" check "$l"
done
# A settings file naming a ship its scenario lacks: one line naming the file, exit 1.
printf '[[arrival]]\nship = "NOBODY"\nminute = 5\n' >"$work/training.kvs"
kv_expect 1 "check training.kvs" -- "$tool" check "$work/training.kvs"
[ "$(cat "$work/out")" = 'TRAINING.KVS: arrival of "NOBODY", a ship the scenario does not have' ] ||
    kv_fault "bad settings: $(cat "$work/out" "$work/err")"
# The build's own compiled copy, beside its land file.
if [ -f "$KV_BUILD/scenarios/TRAINING.KV" ]; then
    kv_expect 0 "check built TRAINING.KV" -- "$tool" check "$KV_BUILD/scenarios/TRAINING.KV"
    grep -q 'warning' "$work/out" && kv_fault "built TRAINING.KV has warnings: $(cat "$work/out")"
fi

# Truncated and hostile files are refused with one line naming the file, never a crash.
size=$(stat -c %s "$work/training.kv")
for cut in 0 3 11 100 211 $((size - 1)); do
    head -c "$cut" "$work/training.kv" >"$work/cut.kv"
    kv_expect 1 "decompile cut at $cut" -- "$tool" decompile "$work/cut.kv"
    [ "$(lines "$work/err")" = 1 ] || kv_fault "cut at $cut: $(lines "$work/err") lines of refusal"
    grep -q 'cut.kv' "$work/err" || kv_fault "cut at $cut: the refusal does not name the file"
    [ -s "$work/out" ] && kv_fault "cut at $cut: printed a document anyway"
done
head -c 5000 /dev/urandom >"$work/noise.kv"
kv_expect 1 "decompile noise" -- "$tool" decompile "$work/noise.kv"
[ "$(lines "$work/err")" = 1 ] || kv_fault "noise: not one line"
kv_expect 1 "decompile a directory" -- "$tool" decompile "$work"
kv_expect 1 "decompile a missing file" -- "$tool" decompile "$work/missing.kv"
[ "$(lines "$work/err")" = 1 ] || kv_fault "missing file: not one line"
head -c 3000 /dev/urandom >"$work/noise.toml"
kv_expect 1 "check noise text" -- "$tool" check "$work/noise.toml"

# A faulty text: every fault on its own line with the line number; nothing is written.
cat >"$work/bad.toml" <<'EOF'
land = "TRAINING"
[[ship]]
name = "X"
length = 99999.0
speed = "fast"
EOF
kv_expect 1 "check bad.toml" -- "$tool" check "$work/bad.toml"
grep -q 'bad.toml:4: ship 1 (X) length: 99999 does not fit' "$work/out" || kv_fault "no length fault: $(cat "$work/out")"
grep -q 'bad.toml:5: ship 1 (X) speed: must be a number' "$work/out" || kv_fault "no speed fault"
grep -q 'bad.toml:2: ship 1 (X): missing fields beam, beltArmor, ' "$work/out" || kv_fault "no missing field"
kv_expect 1 "compile bad.toml" -- "$tool" compile "$work/bad.toml" "$work/bad.kv"
[ -e "$work/bad.kv" ] && kv_fault "a faulty text was compiled"

# A name with an escape sequence reaches the terminal with its control bytes shown as '?'.
printf 'land = "NONE"\n[[ship]]\nname = "\\u001b[2J"\n' >"$work/escape.toml"
kv_expect 1 "check escape.toml" -- "$tool" check "$work/escape.toml"
grep -q $'\e' "$work/out" && kv_fault "an escape sequence reached the terminal: $(cat -v "$work/out")"
grep -q 'ship 1 (?\[2J): missing fields' "$work/out" || kv_fault "name not shown: $(cat -v "$work/out")"

# Warnings alone still exit 0: a ship without guns or torpedoes.
sed -n '1,/^\[ship.Fwd\]/p' "$src/scenarios/training.toml" | sed '$d' >"$work/warn.toml"
printf '[[ship]]\nname = "TARGET"\nlength = 300.0\nbeam = 40.0\nbeltArmor = 0.0\ndeckArmor = 0.0\nflotation = 1.0\nmaxSpeed = 10.0\nturnRate = 50.0\nradar = 0.0\nside = 1\norderedCourse = 0.0\norderedSpeed = 0.0\ndamageFactor = 100.0\nshipsInGroup = 1\nx = 0.0\ny = 5.0\ncourse = 0\nspeed = 0.0\n' >>"$work/warn.toml"
cp "$src/scenarios/training.lnd" "$work/"
kv_expect 0 "check warn.toml" -- "$tool" check "$work/warn.toml"
grep -q 'warning: ship 2 (TARGET): has no guns and no torpedoes' "$work/out" || kv_fault "no warning: $(cat "$work/out")"

# Bytes after the last record: the file still loads, and the check warns of them.
{ cat "$work/training.kv"; printf 'JUNK\n'; } >"$work/tail.kv"
kv_expect 0 "check tail.kv" -- "$tool" check "$work/tail.kv"
grep -q 'warning: 5 bytes after the last record are not part of the battle' "$work/out" ||
    kv_fault "no warning of the bytes after the records: $(cat "$work/out")"

if [ "$kv_failures" -ne 0 ]; then
    echo "$kv_failures failure(s)"
    exit 1
fi
echo "scenario tool: all checks passed"
