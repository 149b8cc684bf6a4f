# Every battle kept: a game with --record-folder (as scripts/play starts it) whose terminal is
# closed in its third minute leaves a recording named by date, time and scenario, and
# korvalis-report makes the chart and the log of the battle as far as it went.
source "$(dirname "$0")/lib.sh" "$@"

kv_bundled_scenarios
kv_config 2

kv_start --record-folder=recordings --seed=5 --fast
kv_answer "Enter Scenario:" "training" Enter
kv_answer "Enter Visibility:" "10" Enter
kv_answer "another player (2)?" "2" Enter
kv_answer "Enter name of side 1" "Blue" Enter
kv_answer "Enter name of side 2" "Red" Enter
for ((i = 0; i < 13; i++)); do
    kv_wait_text "Enter Command"
    kv_keys "0"
    sleep 0.2
done
kv_wait_text "Enter Command"
kv_tmux kill-session -t "$KV_SESSION"  # the terminal closed in the middle of the battle
sleep 0.5

shopt -s nullglob
files=("$KV_DIR"/recordings/*.kvr)
[ ${#files[@]} = 1 ] || kv_fail "recordings/ holds ${#files[@]} recordings, not one"
rec=${files[0]}
[[ $(basename "$rec") =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}-TRAINING\.kvr$ ]] ||
    kv_fail "recording named '$(basename "$rec")'"
grep -q "^sum 1 3 " "$rec" || kv_fail "the recording has no state check for minute 3"

out=$("$KV_BUILD/korvalis-report" "$rec" 2>&1) || kv_fail "korvalis-report: $out"
base=${rec%.kvr}
for ext in svg png md; do
    [ -s "$base.$ext" ] || kv_fail "korvalis-report made no $ext: $out"
done
grep -q "^- Minutes played: 2$" "$base.md" || kv_fail "the log: $(head -12 "$base.md")"
grep -q "the game was closed before the battle ended" "$base.md" || kv_fail "the log: $(head -12 "$base.md")"

# A recording cut in the middle of a line is refused with one line, and leaves nothing.
head -c -5 "$rec" >"$KV_DIR/cut.kvr"
if out=$("$KV_BUILD/korvalis-report" "$KV_DIR/cut.kvr" 2>&1); then kv_fail "a cut recording was accepted"; fi
[ "$out" = "korvalis-report: $KV_DIR/cut.kvr: truncated (its last line is cut off)" ] || kv_fail "refusal: '$out'"
ls "$KV_DIR"/cut.* | grep -qv "cut.kvr$" && kv_fail "a refused recording left files"
echo "ok"
