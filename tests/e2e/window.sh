# The real binary in a window on an X server of its own (Xvfb): started without a terminal it
# opens the window, keys typed on the X keyboard (xdotool) reach its prompts, and F12 saves the
# screen as a PNG of the screen's own size.
source "$(dirname "$0")/lib.sh" "$@"

kv_x_server

cd "$KV_DIR"
"$KV_BIN" --fast --seed=1 </dev/null >"$KV_DIR/.stdout" 2>"$KV_DIR/.stderr" &
game=$!
win=$(timeout 10 xdotool search --sync --name '^Korvalis$' 2>/dev/null | head -1)
[ -n "$win" ] || kv_fail "no window opened"
xdotool windowfocus --sync "$win"

# The first prompt asks for the monitor: EGA, kept in KV.CFG once answered.
xdotool type --delay 30 2
xdotool key --delay 30 Return
for _ in $(seq 50); do [ -s KV.CFG ] && break; sleep 0.1; done
[ -s KV.CFG ] || kv_fail "the answer typed in the window did not reach the prompt"

xdotool key F12
for _ in $(seq 50); do ls korvalis-*.png >/dev/null 2>&1 && break; sleep 0.1; done
png=$(ls korvalis-*.png 2>/dev/null | head -1)
[ -n "$png" ] || kv_fail "F12 saved no screenshot"
size=$(od -An -tx1 -j16 -N8 "$png" | tr -d ' \n')
# The scenario prompt is on the text screen, drawn as 640 x 400.
[ "$size" = "0000028000000190" ] || kv_fail "the screenshot is not 640 x 400: $size"
grep -q "screenshot saved as .*$png" "$KV_DIR/.stderr" || kv_fail "no word of where the screenshot went"
kill -0 "$game" 2>/dev/null || kv_fail "the game ended early"
echo "ok"
