#!/usr/bin/env bash
# CPU time korvalis uses while it waits for a key: started in tmux (80 x 25) at its first screen,
# its utime + stime from /proc/PID/stat are read before and after a quiet wait.
#
#   bench/idle_cpu.sh [path-to-korvalis] [seconds]      (default: build/korvalis, 5 s)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/korvalis}
secs=${2:-5}
[ -x "$bin" ] || { echo "idle_cpu: no executable at $bin" >&2; exit 2; }
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")

sock="kvidle$$"
dir=$(mktemp -d)
cleanup() { timeout 5 tmux -L "$sock" kill-server >/dev/null 2>&1 || true; rm -rf "$dir"; }
trap cleanup EXIT
printf '2\n' >"$dir/KV.CFG"
printf 'set -g status off\n' >"$dir/.tmux.conf"
t() { timeout 10 tmux -L "$sock" -f "$dir/.tmux.conf" "$@"; }

t new-session -d -s idle -x 80 -y 25 -c "$dir" \
    "exec env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 $(printf '%q' "$bin")"
pid=$(t display-message -p -t idle '#{pane_pid}')

# Wait until something is on the screen and the process has settled.
for _ in $(seq 50); do
    [ -n "$(t capture-pane -p -t idle | tr -d ' \n')" ] && break
    sleep 0.1
done
sleep 1
[ -r "/proc/$pid/stat" ] || { echo "idle_cpu: korvalis is not running" >&2; exit 1; }

ticks() {  # utime + stime, in clock ticks (fields 14 and 15, after the command name)
    local s
    s=$(<"/proc/$pid/stat")
    s=${s##*) }
    set -- $s
    echo $(( ${12} + ${13} ))
}
switches() { awk '/^voluntary_ctxt_switches/ {v=$2} /^nonvoluntary_ctxt_switches/ {n=$2} END {print v + n}' "/proc/$pid/status"; }

hz=$(getconf CLK_TCK)
t0=$(ticks); c0=$(switches)
sleep "$secs"
t1=$(ticks); c1=$(switches)

used=$((t1 - t0))
awk -v u="$used" -v hz="$hz" -v s="$secs" -v c=$((c1 - c0)) 'BEGIN {
    printf "idle %d s waiting for a key: %d ticks (%.0f ms) of CPU = %.2f%% of a core; %d context switches\n",
           s, u, u * 1000 / hz, 100 * u / hz / s, c }'
