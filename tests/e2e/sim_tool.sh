#!/usr/bin/env bash
# korvalis-sim as a scenario designer runs it: totals that do not depend on the number of jobs,
# JSON, the land file found beside the scenario, and refusals of bad arguments and files.
# Usage: bash sim_tool.sh <path-to-korvalis> <build-dir>
source "$(dirname "$0")/lib.sh" "$@"
set -o pipefail
sim="$KV_BUILD/korvalis-sim"
work=$KV_DIR

[ -x "$sim" ] || { echo "FAIL: no $sim"; exit 1; }
mkdir "$work/sea"
cp "$KV_BUILD/scenarios/TRAINING.KV" "$KV_BUILD/scenarios/TRAINING.LND" "$work/sea/"

# The same totals on one job and on two; other seeds give other battles.
kv_expect 0 "one job" -- "$sim" "$work/sea/TRAINING.KV" --battles 6 --seed 9 --jobs 1
cp "$work/out" "$work/one"
kv_expect 0 "two jobs" -- "$sim" "$work/sea/TRAINING.KV" --battles=6 --seed=9 --jobs=2
cmp -s "$work/one" "$work/out" || kv_fault "totals differ between 1 and 2 jobs: $(diff "$work/one" "$work/out")"
[ -s "$work/err" ] && kv_fault "progress written without a terminal: $(head -1 "$work/err")"
grep -q '^AVENGER ' "$work/one" || kv_fault "no line for AVENGER"
grep -q '^Side 1 won ' "$work/one" || kv_fault "no share of battles won"
grep -q '^Mean length ' "$work/one" || kv_fault "no mean length"
kv_expect 0 "another seed" -- "$sim" "$work/sea/TRAINING.KV" --battles 6 --seed 10
cmp -s "$work/one" "$work/out" && kv_fault "seed 10 gave the totals of seed 9"

kv_expect 0 "json" -- "$sim" "$work/sea/TRAINING.KV" --battles 2 --json --minutes 5
grep -q '"battles": 2,' "$work/out" || kv_fault "JSON without the battles: $(head -2 "$work/out")"
[ "$(grep -c '"ship": ' "$work/out")" -eq 6 ] ||
    kv_fault "JSON without six ships: $(cat "$work/out")"

# A bare name, as the game takes it, in the current folder; the settings file beside the
# scenario gives the visibility and the length unless the options do.
printf 'visibility = 7\nminutes = 9\n' >"$work/sea/training.kvs"
kv_expect 0 "bare name" -- env -C "$work/sea" "$sim" training --battles 1
grep -q '^TRAINING: 1 battles, seed 1, visibility 7.0 miles, at most 9 minutes' "$work/out" ||
    kv_fault "bare name: not the settings' defaults: $(head -1 "$work/out")"
kv_expect 0 "options over settings" -- env -C "$work/sea" "$sim" TRAINING --battles 1 --minutes 3 --visibility 0
grep -q 'visibility unlimited miles, at most 3 minutes' "$work/out" ||
    kv_fault "options do not win over the settings: $(head -1 "$work/out")"
kv_expect 0 "no settings" -- env -C "$work/sea" "$sim" training.kv --battles 1 --no-settings
grep -q 'visibility 10.0 miles, at most 120 minutes' "$work/out" ||
    kv_fault "--no-settings: not the plain defaults: $(head -1 "$work/out")"

kv_expect 0 "help" -- "$sim" --help
grep -q -- '--jobs' "$work/out" || kv_fault "help does not name --jobs"

# Refusals: one line naming the fault, exit 2.
refuse() {
    local what=$1 word=$2
    shift 2
    kv_expect 2 "$what" -- "$sim" "$@"
    [ "$(wc -l <"$work/err")" -eq 1 ] || kv_fault "$what: not one line: $(cat "$work/err")"
    grep -q -- "$word" "$work/err" || kv_fault "$what: does not name $word: $(cat "$work/err")"
}
refuse "no scenario" "scenario"
refuse "missing file" "NOPE.KV" "$work/NOPE.KV"
printf 'abc' >"$work/BAD.KV"
refuse "bad file" "BAD.KV" "$work/BAD.KV"
cp "$KV_BUILD/scenarios/TRAINING.KV" "$work/"
refuse "land file missing" "TRAINING.LND" "$work/TRAINING.KV"
printf 'minutes = "long"\n' >"$work/sea/training.kvs"
refuse "bad settings" "TRAINING.KVS:1: minutes" "$work/sea/TRAINING.KV"
rm "$work/sea/training.kvs"
refuse "zero battles" "--battles" "$work/sea/TRAINING.KV" --battles 0
refuse "jobs not a number" "--jobs" "$work/sea/TRAINING.KV" --jobs many
refuse "seed negative" "--seed" "$work/sea/TRAINING.KV" --seed -1
refuse "visibility not a number" "--visibility" "$work/sea/TRAINING.KV" --visibility far
# One rule for numbers: decimal, nothing around them; a number too large says how large it may be.
refuse "visibility too large" "from -1000000 to 1000000, not \"1e40\"" "$work/sea/TRAINING.KV" --visibility 1e40
refuse "battles in hexadecimal" "--battles" "$work/sea/TRAINING.KV" --battles 0x10
refuse "battles after a blank" "--battles" "$work/sea/TRAINING.KV" --battles " 5"
refuse "battles before a blank" "--battles" "$work/sea/TRAINING.KV" --battles "5 "
refuse "visibility in hexadecimal" "--visibility" "$work/sea/TRAINING.KV" --visibility 0x10
refuse "scenario a folder" "sea: not a regular file" "$work/sea"
refuse "minutes missing" "--minutes" "$work/sea/TRAINING.KV" --minutes
refuse "unknown option" "--fast" "$work/sea/TRAINING.KV" --fast
refuse "two scenarios" "one scenario" "$work/sea/TRAINING.KV" "$work/sea/TRAINING.KV"

[ "$kv_failures" -eq 0 ] && echo "PASS" || exit 1
