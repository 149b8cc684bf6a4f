# The same colours whatever the terminal's theme: exact PC values on a direct-colour terminal, the
# fixed 256-colour entries (set to the PC values) on a 256-colour one, the terminal's own 8 or 16
# colours otherwise (xterm-256color can change its entries: tmux-256color cannot; screen has 8).
# And a terminal larger than the screen shows it in its middle.
source "$(dirname "$0")/lib.sh" "$@"

kv_bundled_scenarios
kv_config 2

# A direct-colour terminal description of our own, so the test needs no extra package.
cat >"$KV_DIR/direct.src" <<'TI'
kv-direct|a terminal with direct colour,
	RGB, colors#0x1000000, pairs#0x10000, ccc@, initc@, oc@,
	setaf=\E[%?%p1%{8}%<%t3%p1%d%e38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%d%;m,
	setab=\E[%?%p1%{8}%<%t4%p1%d%e48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%d%;m,
	use=xterm-256color,
TI
tic -x -o "$KV_DIR/terminfo" "$KV_DIR/direct.src" || kv_fail "tic could not compile the test's terminal"

# Starts a two-player battle of TRAINING on the terminal type $1 and waits for the first status
# display; the first row, with its colours, is then in $row1.
battle_row1() {
    kv_tmux kill-session -t "$KV_SESSION" 2>/dev/null
    kv_training_battle --env TERMINFO="$KV_DIR/terminfo" --env TERM="$1"
    row1=$(kv_tmux capture-pane -p -e -t "$KV_SESSION" | head -1)
}

# term, the map frame's colour (PC 1, blue), the panel text's colour (PC 7, light grey)
while read -r term frame text; do
    battle_row1 "$term"
    # (row 1 holds the top of the frame, blanks and the panel)
    grep -qF $'\e'"[$frame""m" <<<"$row1" ||
        kv_fail "$term: the map frame is not drawn in $frame: $(cat -v <<<"$row1")"
    grep -qF $'\e'"[$text""mAVENGER" <<<"$row1" ||
        kv_fail "$term: the panel text is not in $text: $(cat -v <<<"$row1")"
done <<'CASES'
kv-direct 38;2;0;0;170 38;2;170;170;170
xterm-256color 38;5;19 38;5;248
tmux-256color 38;5;19 38;5;248
screen 34 37
CASES

# ---- centred in a larger terminal; at the top-left again once the terminal is just large enough
kv_tmux kill-session -t "$KV_SESSION"
kv_start -c -s 120x40
kv_wait_at 14 58 "KORVALIS"
kv_wait_at 25 25 "Enter Scenario:"
[ -z "$(kv_row 1)" ] || kv_fail "something above the centred screen: '$(kv_row 1)'"
kv_keys "abc"
kv_wait_at 25 41 "abc"
[ "$(kv_pane '#{cursor_y} #{cursor_x}')" = "24 43" ] ||
    kv_fail "cursor not after the typed text: $(kv_pane '#{cursor_y} #{cursor_x}')"
kv_resize 80 25
kv_wait_at 7 38 "KORVALIS"
kv_wait_at 18 21 "abc"
echo "ok"
