# The terminal is given back when the program is ended by a signal. (tmux keeps a dead pane's
# alternate-screen and keypad modes as the program left them; its cursor flag it resets itself.)
source "$(dirname "$0")/lib.sh" "$@"

for sig in TERM HUP; do
    kv_config 2
    kv_start
    kv_wait_at 7 38 "KORVALIS"
    [ "$(kv_pane '#{alternate_on}')" = 1 ] || kv_fail "the game does not use the alternate screen"
    pid=$(kv_pid)
    kill -s "$sig" "$pid"
    kv_wait_dead
    [ "$(kv_pane '#{alternate_on}')" = 0 ] || kv_fail "SIG$sig: alternate screen still on"
    [ "$(kv_pane '#{keypad_cursor_flag}')" = 0 ] || kv_fail "SIG$sig: keypad still in application mode"
    # The process ends by the signal itself, as its parent expects.
    [ "$(kv_status)" = $((128 + $(kill -l "$sig"))) ] || kv_fail "SIG$sig: exit status '$(kv_status)'"
    kv_tmux kill-session -t "$KV_SESSION"
done
echo "ok"
