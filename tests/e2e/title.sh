# The program starts in a terminal and shows its title screen with the scenario prompt.
source "$(dirname "$0")/lib.sh" "$@"

kv_config 2
kv_start
kv_wait_at 7 38 "KORVALIS"
kv_wait_at 8 37 "Version 2.54"
kv_wait_at 16 21 "Graphics mode EGA   Press ENTER to change."
kv_wait_at 18 5 "Enter Scenario:"  # (tmux drops trailing blanks)

# The cursor waits after the prompt; what is typed shows there.
[ "$(kv_pane '#{cursor_flag} #{cursor_y} #{cursor_x}')" = "1 17 20" ] ||
    kv_fail "cursor (shown, row, column from 0): $(kv_pane '#{cursor_flag} #{cursor_y} #{cursor_x}')"
kv_keys "nosuch"
kv_wait_at 18 21 "nosuch"
[ "$(kv_pane '#{cursor_y} #{cursor_x}')" = "17 26" ] || kv_fail "cursor not after the typed text"
[ "$(kv_pane '#{alternate_on}')" = 1 ] || kv_fail "the game does not use the alternate screen"

# Ctrl-C ends the program and gives the terminal back.
kv_keys C-c
kv_wait_dead
[ "$(kv_pane '#{alternate_on}')" = 0 ] || kv_fail "alternate screen left on after Ctrl-C"
[ "$(kv_pane '#{keypad_cursor_flag}')" = 0 ] || kv_fail "keypad left in application mode after Ctrl-C"
[ "$(kv_status)" = 130 ] || kv_fail "Ctrl-C: exit status '$(kv_status)', expected 130 (SIGINT)"
echo "ok"
