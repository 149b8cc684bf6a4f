# Resuming in a terminal: a battle against the computer killed with SIGKILL at several moments (at
# a prompt, in the middle of the computer's turn and in its pauses, in the save dialogue, in the
# final report) and resumed with --resume comes back to the screen of the kill, row for row, and
# played on to its end gives the recording of the battle never interrupted, line for line. The
# offer at the start with a record folder, yes and no; a closed terminal with hang-ups ignored; a
# damaged recording refused with nothing changed.
source "$(dirname "$0")/lib.sh" "$@"

kv_bundled_scenarios
kv_config 2

# The battle: TRAINING against the computer, three minutes of "0" for the three ships of side 1,
# a save as "mine", no more, and leave. Each step: the text that shows the game waits for it,
# then the keys.
steps=(
    "Enter Scenario:|training Enter"
    "Enter Visibility:|10 Enter"
    "another player (2)?|1 Enter"
    "Which side|1 Enter"
)
# (each ship's turn known by its name and minute in the status panel)
for minute in 1 2 3; do
    for ship in AVENGER SWIFT DARING; do steps+=("$(printf '%-18sTime %3d' "$ship" "$minute")|0"); done
done
steps+=("Enter Command|Q" "Enter Save File:|mi" "Enter Save File: mi|ne Enter" "Continue game|N Enter"
        "return to DOS:|R Enter")

# The screen once it has stopped changing.
settled() {
    local a b i
    a=$(kv_screen)
    for ((i = 0; i < 50; i++)); do
        sleep 0.1
        b=$(kv_screen)
        [ "$a" = "$b" ] && { printf '%s\n' "$a"; return 0; }
        a=$b
    done
    printf '%s\n' "$a"
}

# Plays steps FROM..TO-1 (0-based).
play() {
    local i text keys
    for ((i = $1; i < $2; i++)); do
        text=${steps[i]%%|*}
        keys=${steps[i]#*|}
        kv_wait_text "$text" 20
        # shellcheck disable=SC2086
        kv_keys $keys
    done
}

fresh() {
    kv_tmux kill-session -t "$KV_SESSION" 2>/dev/null
    rm -f "$KV_DIR/mine.kv"
}

# ---- the battle never interrupted; the screen at each step kept
fresh
kv_start --record=whole.kvr --seed=5 --fast
declare -a screens
for ((s = 0; s < ${#steps[@]}; s++)); do
    kv_wait_text "${steps[s]%%|*}" 20
    screens[s]=$(settled)
    play "$s" $((s + 1))
done
kv_wait_dead
[ "$(kv_status)" = 0 ] || kv_fail "uninterrupted battle: exit status '$(kv_status)'"
tail -1 "$KV_DIR/whole.kvr" | grep -q '^end #' || kv_fail "the uninterrupted recording is not finished"

# Waits until the screen is SCREEN; fails with both when it does not come.
expect_screen() {
    local want=$1 what=$2 i
    for ((i = 0; i < 100; i++)); do
        [ "$(kv_screen)" = "$want" ] && return 0
        sleep 0.1
    done
    diff <(printf '%s\n' "$want") <(kv_screen) >&2
    kv_fail "$what: the screen is not the one of the kill"
}

# Resumes cut.kvr (with the options given), checks the screen against SCREEN, plays the steps
# from FROM to the end and compares the recording with the uninterrupted one.
resume_and_finish() {
    local from=$1 screen=$2 what=$3
    shift 3
    kv_tmux kill-session -t "$KV_SESSION" 2>/dev/null
    kv_start "$@"
    expect_screen "$screen" "$what"
    play "$from" ${#steps[@]}
    kv_wait_dead 20
    [ "$(kv_status)" = 0 ] || kv_fail "$what: exit status '$(kv_status)' after resuming; $(kv_stderr)"
}

same_battle() {
    cmp -s "$KV_DIR/whole.kvr" "$1" ||
        { diff "$KV_DIR/whole.kvr" "$1" | head -20 >&2; kv_fail "$2: the recording differs from the uninterrupted battle's"; }
}

# ---- SIGKILL at a prompt, in the save dialogue and in the final report: the screen of the kill
# comes back (its step's prompt shown), then the rest of the battle.
first_command=4
for at in $((first_command + 4)) $((first_command + 10)) $((${#steps[@]} - 1)); do
    fresh
    kv_start --record=cut.kvr --seed=5 --fast
    play 0 "$at"
    kv_wait_text "${steps[at]%%|*}" 20
    before=$(settled)
    [ "$before" = "${screens[at]}" ] || kv_fail "step $at: not the screen of the uninterrupted battle"
    kill -KILL "$(kv_pid)"
    kv_wait_dead
    tail -1 "$KV_DIR/cut.kvr" | grep -q '^end #' && kv_fail "step $at: the killed recording is finished"
    resume_and_finish "$at" "$before" "killed at step $at" --resume=cut.kvr --fast
    same_battle "$KV_DIR/cut.kvr" "killed at step $at"
done

# ---- SIGKILL in the computer's turn, at the pace of play (its pauses and messages): the battle
# comes back and goes on to the next order, the screen of the battle never interrupted.
for delay in 0.3 1.5; do
    fresh
    kv_start --record=cut.kvr --seed=5
    at=$((first_command + 3))    # side 1's three ships have had their turn: the computer's now
    play 0 "$at"
    # The last ship's "0" taken (its prompt gone), then the computer's turn for a while.
    for ((i = 0; i < 100; i++)); do
        kv_screen | grep -qF "${steps[at - 1]%%|*}" || break
        sleep 0.05
    done
    sleep "$delay"
    kill -KILL "$(kv_pid)"
    kv_wait_dead
    resume_and_finish "$at" "${screens[at]}" "killed ${delay}s into the computer's turn" --resume=cut.kvr --fast
    same_battle "$KV_DIR/cut.kvr" "killed ${delay}s into the computer's turn"
done

# ---- the offer at the start, with a record folder: yes continues, no starts afresh
offer_battle() {
    fresh
    kv_start --record-folder=recordings --seed=5 --fast
    play 0 "$1"
    kv_wait_text "${steps[$1]%%|*}" 20
    before=$(settled)
    kill -KILL "$(kv_pid)"
    kv_wait_dead
    kv_tmux kill-session -t "$KV_SESSION"
    rm -f "$KV_DIR/mine.kv"
    kv_start --record-folder=recordings --fast
    kv_wait_text "The battle of TRAINING was cut off at Time 2."
    kv_wait_text "Continue it (Y) or start afresh (N)?"
}
at=$((first_command + 5))
offer_battle "$at"
cut=$(ls "$KV_DIR"/recordings/*.kvr)
[ "$(echo "$cut" | wc -l)" = 1 ] || kv_fail "offer: a new recording was made before the answer: $cut"
kv_keys y
expect_screen "$before" "offer answered Y"
play "$at" ${#steps[@]}
kv_wait_dead 20
[ "$(kv_status)" = 0 ] || kv_fail "offer answered Y: exit status '$(kv_status)'"
[ "$(ls "$KV_DIR"/recordings/*.kvr)" = "$cut" ] || kv_fail "offer answered Y: another recording was made"
same_battle "$cut" "offer answered Y"

# A finished newest recording: nothing is asked.
kv_tmux kill-session -t "$KV_SESSION"
kv_start --record-folder=recordings --fast
kv_wait_at 18 5 "Enter Scenario:"
kv_screen | grep -q "cut off" && kv_fail "a finished battle was offered"
kv_tmux kill-session -t "$KV_SESSION"
rm -f "$KV_DIR"/recordings/*.kvr

offer_battle "$at"
cut=$(ls "$KV_DIR"/recordings/*.kvr)
cp "$cut" "$KV_DIR/declined.kvr"
kv_keys n
kv_wait_at 18 5 "Enter Scenario:"
cmp -s "$cut" "$KV_DIR/declined.kvr" || kv_fail "offer answered N: the recording cut off changed"
[ "$(ls "$KV_DIR"/recordings/*.kvr | wc -l)" = 2 ] || kv_fail "offer answered N: no new recording"
kv_tmux kill-session -t "$KV_SESSION"
rm -rf "$KV_DIR/recordings"

# ---- a closed terminal, hang-ups ignored: every key up to the close is kept and resumes
cat >"$KV_DIR/nohup-korvalis" <<EOF
#!/bin/sh
trap '' HUP
exec $(printf '%q' "$KV_BIN") "\$@"
EOF
chmod +x "$KV_DIR/nohup-korvalis"
real_bin=$KV_BIN
KV_BIN=$KV_DIR/nohup-korvalis
fresh
kv_start --record=cut.kvr --seed=5 --fast
at=$((first_command + 7))
play 0 "$at"
kv_wait_text "${steps[at]%%|*}" 20
before=$(settled)
pid=$(kv_pid)
kv_tmux kill-server
# Up to 20 s: the sanitizers' checks at exit take seconds on a loaded machine.
for ((i = 0; i < 200; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && kv_fail "closed terminal: the game goes on without it"
KV_BIN=$real_bin
resume_and_finish "$at" "$before" "closed terminal" --resume=cut.kvr --fast
same_battle "$KV_DIR/cut.kvr" "closed terminal"

# ---- a damaged recording is refused with one line naming it, and left as it was
bad_line=$(grep -n '^key C ' "$KV_DIR/whole.kvr" | sed -n '5s/:.*//p')
head -n $((bad_line + 2)) "$KV_DIR/whole.kvr" | sed "${bad_line}s/^key C \\([0-9]*\\)/key C 1\\1/" >"$KV_DIR/bad.kvr"
cp "$KV_DIR/bad.kvr" "$KV_DIR/bad.copy"
out=$(cd "$KV_DIR" && "$KV_BIN" --resume=bad.kvr 2>&1 >/dev/null </dev/null)
rc=$?
[ "$rc" = 2 ] || kv_fail "damaged recording: exit status $rc"
[ "$out" = "korvalis: bad.kvr: line $bad_line: damaged or edited (its check does not match)" ] ||
    kv_fail "damaged recording: '$out'"
cmp -s "$KV_DIR/bad.kvr" "$KV_DIR/bad.copy" || kv_fail "damaged recording: the file changed"
out=$(cd "$KV_DIR" && "$KV_BIN" --resume=whole.kvr 2>&1 >/dev/null </dev/null)
[ "$out" = "korvalis: whole.kvr: the battle ended normally; there is nothing to resume" ] ||
    kv_fail "finished recording: '$out'"
kv_refused "--resume --record=x.kvr" "--resume --seed=3" "--resume --replay=whole.kvr"
echo "PASS"
