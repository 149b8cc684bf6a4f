# Every way out gives the terminal back as it was (stty -g before and after, the alternate screen
# and keypad modes) and leaves no temporary file: the signals that end the process (each ends it
# by that signal, as its parent expects, a fault sent from outside included), Ctrl-C, "R", a stop,
# and a terminal that goes away. (tmux keeps a
# dead pane's alternate-screen and keypad modes as the program left them.)
source "$(dirname "$0")/lib.sh" "$@"

# Checks after korvalis has ended: $1 says how, $2 the exit status wanted.
check_end() {
    kv_wait_dead
    [ "$(kv_pane '#{alternate_on}')" = 0 ] || kv_fail "$1: alternate screen still on"
    [ "$(kv_pane '#{keypad_cursor_flag}')" = 0 ] || kv_fail "$1: keypad still in application mode"
    kv_stty_same || kv_fail "$1: terminal settings '$(cat "$KV_DIR/.stty1")', were '$(cat "$KV_DIR/.stty0")'"
    [ "$(kv_status)" = "$2" ] || kv_fail "$1: exit status '$(kv_status)', wanted $2"
    local left
    left=$(find "$KV_DIR" -name '.kvtmp-*' -o -name '*.tmp*' | head -1)
    [ -z "$left" ] || kv_fail "$1: left $left behind"
    kv_tmux kill-session -t "$KV_SESSION"
}

start_at_title() {
    kv_config 2
    kv_start
    kv_wait_at 7 38 "KORVALIS"
    [ "$(kv_pane '#{alternate_on}')" = 1 ] || kv_fail "the game does not use the alternate screen"
}

for sig in TERM HUP INT QUIT ABRT PIPE SEGV BUS FPE; do
    start_at_title
    kill -s "$sig" "$(kv_pid)"
    check_end "SIG$sig" $((128 + $(kill -l "$sig")))
done

# Ctrl-C typed at the keyboard.
start_at_title
kv_keys C-c
check_end "Ctrl-C" 130

# "R" at the end of a battle.
cp "$KV_BUILD/scenarios/TRAINING.KV" "$KV_BUILD/scenarios/TRAINING.LND" "$KV_DIR/" ||
    kv_fail "no bundled scenarios in $KV_BUILD/scenarios"
start_at_title
kv_keys training Enter
kv_wait_text "Enter Visibility:"
kv_keys 10 Enter
kv_wait_text "another player (2)?"
kv_keys 2 Enter
kv_wait_text "Enter name of side 1"
kv_keys Blue Enter
kv_wait_text "Enter name of side 2"
kv_keys Red Enter
kv_wait_text "Enter Command"
kv_keys Q
kv_wait_text "Enter Save File:"
kv_keys mine Enter
kv_wait_text "Continue game"
kv_keys N Enter
kv_wait_text "return to DOS:"
kv_keys R Enter
check_end "R" 0
[ -f "$KV_DIR/mine.kv" ] || kv_fail "R: the save is missing"

# A stop (Ctrl-Z in a shell with job control) gives the terminal back; "fg" brings the game back
# with its terminal modes and the whole screen drawn again, and it goes on taking keys.
kv_config 2
kv_start -j
kv_wait_at 7 38 "KORVALIS"
before=$(kv_screen)
kill -s TSTP "$(kv_pid)"
for ((i = 0; i < 50; i++)); do
    [ -s "$KV_DIR/.stty-stopped" ] && break
    sleep 0.1
done
[ -s "$KV_DIR/.stty-stopped" ] || kv_fail "SIGTSTP: the game did not stop"
[ "$(kv_status)" = 148 ] || kv_fail "SIGTSTP: status '$(kv_status)'"
cmp -s "$KV_DIR/.stty-stopped" "$KV_DIR/.stty0" || kv_fail "SIGTSTP: terminal settings not restored"
[ "$(kv_pane '#{alternate_on}')" = 0 ] || kv_fail "SIGTSTP: alternate screen still on"
rm -f "$KV_DIR/.status"
touch "$KV_DIR/.cont"
for ((i = 0; i < 50; i++)); do
    [ "$(kv_pane '#{alternate_on}')" = 1 ] && [ "$(kv_screen)" = "$before" ] && break
    sleep 0.1
done
[ "$(kv_pane '#{alternate_on}')" = 1 ] || kv_fail "SIGCONT: alternate screen not back"
[ "$(kv_screen)" = "$before" ] || kv_fail "SIGCONT: the screen was not drawn again: $(kv_screen)"
cmp -s <(stty -g <"$(kv_pane '#{pane_tty}')") "$KV_DIR/.stty0" &&
    kv_fail "SIGCONT: the terminal was left in its line mode"
kv_keys training Enter
kv_wait_text "Enter Visibility:"
# (Ended by SIGTERM: a shell with job control ends itself when its foreground job dies of Ctrl-C.)
kill -s TERM "$(kv_pid)"
check_end "SIGTSTP then SIGCONT" 143

# Closes the terminal of the game started last (the tmux server goes) and fails with the message
# unless the game has ended within 5 seconds.
close_terminal_expect_end() {
    local pid i
    pid=$(kv_pid)
    kv_tmux kill-server
    for ((i = 0; i < 50; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid"
    kv_fail "$1"
}

# The terminal goes away: the game ends and leaves nothing behind.
start_at_title
close_terminal_expect_end "the game runs on after its terminal closed"
left=$(find "$KV_DIR" -name '.kvtmp-*' | head -1)
[ -z "$left" ] || kv_fail "closed terminal: left $left behind"

# The terminal goes away while hang-ups are ignored (as under nohup): the game ends too, instead
# of spinning on a terminal that answers every read at once.
printf '#!/bin/sh\ntrap "" HUP\nexec "$@"\n' >"$KV_DIR/ignore-hup"
chmod +x "$KV_DIR/ignore-hup"
kv_config 2
kv_start --env "$KV_DIR/ignore-hup"
kv_wait_at 7 38 "KORVALIS"
close_terminal_expect_end "the game spins on after its terminal closed with hang-ups ignored"
echo "ok"
