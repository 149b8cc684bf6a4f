# A terminal smaller than the screen asks for more room and says how to go on: the game goes on
# once it has the room, Esc leaves, and a terminal of 25 rows is told to choose EGA over VGA.
source "$(dirname "$0")/lib.sh" "$@"

kv_config 2
kv_start -s 70x20
kv_wait_at 1 1 "Korvalis needs a terminal of at least 80 x 25; this one is 70 x 20."
kv_wait_at 2 1 "Make the window at least 80 x 25 and the game goes on where it was."
kv_wait_at 3 1 "Or press Esc to leave Korvalis."
[ -z "$(kv_row 4)$(kv_row 5)" ] || kv_fail "a hint about display modes where none would fit"

kv_resize 79 30
kv_wait_at 1 1 "Korvalis needs a terminal of at least 80 x 25; this one is 79 x 30."

kv_resize 80 25
kv_wait_at 7 38 "KORVALIS"
kv_wait_at 18 5 "Enter Scenario:"
kv_keys "abc"
kv_wait_at 18 21 "abc"

# Too small again in the middle of typing, then large: the screen comes back whole.
# Narrower than the line itself: it is broken between words.
kv_resize 60 25
kv_wait_at 1 1 "Korvalis needs a terminal of at least 80 x 25; this one is"
kv_wait_at 2 1 "60 x 25."
kv_resize 100 40
kv_wait_at 7 38 "KORVALIS"
kv_wait_at 18 21 "abc"
kv_keys "d"
kv_wait_at 18 21 "abcd"

# VGA chosen in a terminal of 80 x 25: the title and the setup fit, the battle screen does not.
kv_tmux kill-session -t "$KV_SESSION"
kv_bundled_scenarios
kv_config 3
kv_start --seed=5 --fast
kv_wait_at 18 5 "Enter Scenario:"
kv_keys training Enter
kv_wait_text "Enter Visibility:"
kv_keys 10 Enter
kv_wait_text "another player (2)?"
kv_keys 1 Enter
kv_wait_text "Which side do you want to play?"
kv_keys 1 Enter
kv_wait_at 1 1 "Korvalis needs a terminal of at least 80 x 30; this one is 80 x 25."
kv_wait_at 2 1 "Make the window at least 80 x 30 and the game goes on where it was."
kv_wait_at 3 1 "Or press Esc to leave Korvalis."
kv_wait_at 5 1 "This terminal suits the EGA display (80 x 25). To change to it: leave with Esc,"
kv_wait_at 6 1 "start Korvalis again, press Enter at the empty \"Enter Scenario:\" prompt and"
kv_wait_at 7 1 "answer 2 at \"Enter monitor type:\"."

# Taller: the battle goes on; short again, and Esc leaves with the advice on the normal screen.
kv_resize 80 30
kv_wait_at 27 1 "Enter Command"
kv_resize 80 25
kv_wait_at 1 1 "Korvalis needs a terminal of at least 80 x 30; this one is 80 x 25."
kv_keys Escape
kv_wait_dead
[ "$(kv_status)" = 0 ] || kv_fail "Esc on the too-small page: exit status '$(kv_status)'"
[ "$(kv_pane '#{alternate_on}')" = 0 ] || kv_fail "alternate screen left on after Esc"
[ "$(head -1 "$KV_DIR/.stderr")" = "korvalis: left: Korvalis needs a terminal of at least 80 x 30; this one is 80 x 25." ] ||
    kv_fail "stderr after Esc: '$(kv_stderr)'"
grep -qF "answer 2 at \"Enter monitor type:\"." "$KV_DIR/.stderr" || kv_fail "no advice after Esc: '$(kv_stderr)'"
echo "ok"
