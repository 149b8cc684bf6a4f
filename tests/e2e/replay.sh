# A battle recorded with --record in a terminal, then played back with --replay: the same final
# screen, the player's files untouched, a cut recording stopped with one line, Esc, and --ui=none.
source "$(dirname "$0")/lib.sh" "$@"

kv_bundled_scenarios
kv_config 2

# ---- recording: two minutes of "Done" for the six ships, then a save and leave
kv_start --record=battle.kvr --seed=5 --fast
kv_answer "Enter Scenario:" "training" Enter
kv_answer "Enter Visibility:" "10" Enter
kv_answer "another player (2)?" "2" Enter
kv_answer "Enter name of side 1" "Blue" Enter
kv_answer "Enter name of side 2" "Red" Enter
for ((i = 0; i < 12; i++)); do
    kv_wait_text "Enter Command"
    kv_keys "0"
    sleep 0.2
done
kv_answer "Enter Command" "Q"
kv_answer "Enter Save File:" "mine" Enter
kv_answer "Continue game" "N" Enter
kv_answer "return to DOS:" "R" Enter
kv_wait_dead
[ "$(kv_status)" = 0 ] || kv_fail "recording: exit status '$(kv_status)'"
[ -f "$KV_DIR/mine.kv" ] || kv_fail "the save of the recorded battle is missing"
tail -1 "$KV_DIR/battle.kvr" | grep -q "^end #" || kv_fail "the recording does not end with 'end'"
grep -q "^file TRAINING.KV " "$KV_DIR/battle.kvr" || kv_fail "the scenario is not in the recording"
grep -q "^file TRAINING.LND " "$KV_DIR/battle.kvr" || kv_fail "the land file is not in the recording"
grep -q "^sum 1 2 " "$KV_DIR/battle.kvr" || kv_fail "no state check for minute 2"

# ---- the player's files change; the replay neither reads nor writes them
echo "precious" >"$KV_DIR/mine.kv"
echo "another scenario" >"$KV_DIR/TRAINING.KV"
folder() { (cd "$KV_DIR" && find . -maxdepth 1 -type f ! -name '.*' -printf '%f %s %T@\n' | sort); }
before=$(folder)

kv_tmux kill-session -t "$KV_SESSION"
kv_start --replay=battle.kvr --fast
kv_wait_text "End of the replay. Press a key." 20
kv_wait_text "or 'R' to return to DOS: R"
kv_keys Enter
kv_wait_dead
[ "$(kv_status)" = 0 ] || kv_fail "replay: exit status '$(kv_status)'"
grep -q "^korvalis: replay complete (" <<<"$(kv_stderr)" || kv_fail "replay: stderr '$(kv_stderr)'"
[ "$(cat "$KV_DIR/mine.kv")" = "precious" ] || kv_fail "the replay's save wrote over the player's file"
[ "$before" = "$(folder)" ] || kv_fail "the replay changed the player's folder"

# ---- a recording cut in the second minute: stopped with one line saying where
keys=$(grep -n "^sum 1 2 " "$KV_DIR/battle.kvr" | cut -d: -f1)
head -n "$keys" "$KV_DIR/battle.kvr" >"$KV_DIR/cut.kvr"
n=$(grep -c "^key " "$KV_DIR/cut.kvr")
kv_tmux kill-session -t "$KV_SESSION"
kv_start --replay=cut.kvr --fast
kv_wait_text "Replay stopped: recording ends at key $n, in the minute 2 order phase" 20
kv_keys Enter
kv_wait_dead
[ "$(kv_status)" = 1 ] || kv_fail "cut replay: exit status '$(kv_status)'"
[ "$(kv_stderr)" = "korvalis: recording ends at key $n, in the minute 2 order phase" ] ||
    kv_fail "cut replay: stderr '$(kv_stderr)'"

# ---- an edited recording is refused before the terminal is touched
sed 's/^key C 48 /key C 49 /' "$KV_DIR/battle.kvr" >"$KV_DIR/edited.kvr"
line=$(grep -n "^key C 48 " "$KV_DIR/battle.kvr" | head -1 | cut -d: -f1)
out=$("$KV_BIN" --replay="$KV_DIR/edited.kvr" --ui=none 2>&1 >/dev/null)
rc=$?
[ "$rc" = 2 ] || kv_fail "edited recording: exit status $rc"
[ "$out" = "korvalis: $KV_DIR/edited.kvr: line $line: damaged or edited (its check does not match)" ] ||
    kv_fail "edited recording: '$out'"

kv_refused "--record=x.kvr --replay=battle.kvr" "--seed=3 --replay=battle.kvr" "--ui=none"
out=$("$KV_BIN" --replay="$KV_DIR/nosuch.kvr" --ui=none 2>&1 >/dev/null)
[ "$out" = "korvalis: $KV_DIR/nosuch.kvr: no such file" ] || kv_fail "missing recording: '$out'"

# ---- at the pace of play, Esc stops the replay at once, before its end (status 1)
kv_tmux kill-session -t "$KV_SESSION"
kv_start --replay=battle.kvr
kv_wait_text "Enter Visibility:" 20
kv_keys Escape
kv_wait_dead 5
[ "$(kv_status)" = 1 ] || kv_fail "Esc: exit status '$(kv_status)', expected 1 (stopped before its end)"
grep -q "^korvalis: replay stopped with Esc at key " <<<"$(kv_stderr)" || kv_fail "Esc: stderr '$(kv_stderr)'"
[ "$(kv_pane '#{alternate_on}')" = 0 ] || kv_fail "alternate screen left on after Esc"

# ---- without a terminal: the last screen on standard output
out=$(cd "$KV_DIR" && "$KV_BIN" --replay=battle.kvr --ui=none 2>err.txt </dev/null)
rc=$?
[ "$rc" = 0 ] || kv_fail "--ui=none: exit status $rc, stderr '$(cat "$KV_DIR/err.txt")'"
grep -qF "or 'R' to return to DOS: R" <<<"$out" || kv_fail "--ui=none: last screen '$out'"
echo "ok"
