# Resuming in the window (an X server of its own, Xvfb): a battle killed with SIGKILL and resumed
# with --resume shows the picture of the kill, pixel for pixel (F12's screenshots compared), and
# goes on recording into the same file.
source "$(dirname "$0")/lib.sh" "$@"

kv_x_server

kv_bundled_scenarios
kv_config 2
cd "$KV_DIR"

# Starts the game in a window with the options given and focuses it.
open_window() {
    "$KV_BIN" --ui=window "$@" </dev/null >"$KV_DIR/.stdout" 2>"$KV_DIR/.stderr" &
    game=$!
    win=$(timeout 10 xdotool search --sync --name '^Korvalis$' 2>/dev/null | head -1)
    [ -n "$win" ] || kv_fail "no window opened"
    xdotool windowfocus --sync "$win"
}

# F12's picture once the game has settled (waits for the key count of the recording to be N).
picture() {
    local keys=$1 png i
    for i in $(seq 100); do [ "$(grep -c '^key ' cut.kvr)" = "$keys" ] && break; sleep 0.1; done
    sleep 0.5
    rm -f korvalis-*.png
    xdotool key F12
    for i in $(seq 50); do png=$(ls korvalis-*.png 2>/dev/null | head -1); [ -n "$png" ] && break; sleep 0.1; done
    [ -n "$png" ] || kv_fail "F12 saved no screenshot"
    mv "$png" "$2"
}

open_window --record=cut.kvr --seed=5 --fast
xdotool type --delay 30 "training"
xdotool key --delay 30 Return
xdotool type --delay 30 "10"
xdotool key --delay 30 Return
xdotool type --delay 30 "2"
xdotool key --delay 30 Return
xdotool type --delay 30 "Blue"
xdotool key --delay 30 Return
xdotool type --delay 30 "Red"
xdotool key --delay 30 Return
xdotool type --delay 60 "00"
picture 25 before.png
kill -KILL "$game"
wait "$game" 2>/dev/null
game=
tail -1 cut.kvr | grep -q '^end #' && kv_fail "the killed recording is finished"

open_window --resume=cut.kvr --fast
picture 25 after.png
cmp -s before.png after.png || kv_fail "the resumed window does not show the picture of the kill"
xdotool type --delay 60 "0"
for _ in $(seq 50); do [ "$(grep -c '^key ' cut.kvr)" = 26 ] && break; sleep 0.1; done
[ "$(grep -c '^key ' cut.kvr)" = 26 ] || kv_fail "the key typed after resuming is not recorded"
kill -0 "$game" 2>/dev/null || kv_fail "the resumed game ended early: $(cat "$KV_DIR/.stderr")"
echo "ok"
