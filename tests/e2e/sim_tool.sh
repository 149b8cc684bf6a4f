#!/usr/bin/env bash
# korvalis-sim as a scenario designer runs it: totals that do not depend on the number of jobs,
# JSON, the land file found beside the scenario, and refusals of bad arguments and files.
# Usage: bash sim_tool.sh <path-to-korvalis> <build-dir>
set -uo pipefail
build=${2:?usage: sim_tool.sh <path-to-korvalis> <build-dir>}
sim="$build/korvalis-sim"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect CODE DESCRIPTION -- COMMAND...: runs the command, keeps its output in $work/out, $work/err
expect() {
    local want=$1 what=$2
    shift 3
    "$@" >"$work/out" 2>"$work/err"
    local got=$?
    [ "$got" -eq "$want" ] || fail "$what: exit $got, wanted $want; stderr: $(head -3 "$work/err")"
}

[ -x "$sim" ] || { echo "FAIL: no $sim"; exit 1; }
mkdir "$work/sea"
cp "$build/scenarios/TRAINING.KV" "$build/scenarios/TRAINING.LND" "$work/sea/"

# The same totals on one job and on two; other seeds give other battles.
expect 0 "one job" -- "$sim" "$work/sea/TRAINING.KV" --battles 6 --seed 9 --jobs 1
cp "$work/out" "$work/one"
expect 0 "two jobs" -- "$sim" "$work/sea/TRAINING.KV" --battles=6 --seed=9 --jobs=2
cmp -s "$work/one" "$work/out" || fail "totals differ between 1 and 2 jobs: $(diff "$work/one" "$work/out")"
[ -s "$work/err" ] && fail "progress written without a terminal: $(head -1 "$work/err")"
grep -q '^AVENGER ' "$work/one" || fail "no line for AVENGER"
grep -q '^Side 1 won ' "$work/one" || fail "no share of battles won"
grep -q '^Mean length ' "$work/one" || fail "no mean length"
expect 0 "another seed" -- "$sim" "$work/sea/TRAINING.KV" --battles 6 --seed 10
cmp -s "$work/one" "$work/out" && fail "seed 10 gave the totals of seed 9"

expect 0 "json" -- "$sim" "$work/sea/TRAINING.KV" --battles 2 --json --minutes 5
grep -q '"battles": 2,' "$work/out" || fail "JSON without the battles: $(head -2 "$work/out")"
[ "$(grep -c '{"ship": ' "$work/out")" -eq 6 ] || fail "JSON without six ships: $(cat "$work/out")"

expect 0 "help" -- "$sim" --help
grep -q -- '--jobs' "$work/out" || fail "help does not name --jobs"

# Refusals: one line naming the fault, exit 2.
refuse() {
    local what=$1 word=$2
    shift 2
    expect 2 "$what" -- "$sim" "$@"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one line: $(cat "$work/err")"
    grep -q -- "$word" "$work/err" || fail "$what: does not name $word: $(cat "$work/err")"
}
refuse "no scenario" "scenario"
refuse "missing file" "NOPE.KV" "$work/NOPE.KV"
printf 'abc' >"$work/BAD.KV"
refuse "bad file" "BAD.KV" "$work/BAD.KV"
cp "$build/scenarios/TRAINING.KV" "$work/"
refuse "land file missing" "TRAINING.LND" "$work/TRAINING.KV"
refuse "zero battles" "--battles" "$work/sea/TRAINING.KV" --battles 0
refuse "jobs not a number" "--jobs" "$work/sea/TRAINING.KV" --jobs many
refuse "seed negative" "--seed" "$work/sea/TRAINING.KV" --seed -1
refuse "visibility not a number" "--visibility" "$work/sea/TRAINING.KV" --visibility far
refuse "minutes missing" "--minutes" "$work/sea/TRAINING.KV" --minutes
refuse "unknown option" "--fast" "$work/sea/TRAINING.KV" --fast
refuse "two scenarios" "one scenario" "$work/sea/TRAINING.KV" "$work/sea/TRAINING.KV"

[ "$failures" -eq 0 ] && echo "PASS" || exit 1
