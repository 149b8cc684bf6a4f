# Shared functions of the end-to-end tests (sourced, not run): the real korvalis binary in a
# detached tmux session on a private server, in a fresh temporary folder.
#
#   source "$(dirname "$0")/lib.sh" "$@"      # $1: the korvalis binary, $2: the build folder
#   kv_start [-s COLSxROWS] [-c] [-j] [--env NAME=VALUE]... [korvalis options...]
#                                              (-c: centred in the pane; else at its top-left;
#                                               -j: under job control, see kv_start)
#   kv_wait_text "text" [seconds]             kv_wait_at ROW COL "text" [seconds]
#   kv_keys keys...                            (tmux send-keys: "abc", Enter, Escape, Up, C-c)
#   kv_row ROW / kv_text_at ROW COL LEN / kv_screen
#   kv_pid, kv_pane FORMAT, kv_wait_dead [seconds], kv_status, kv_stderr, kv_resize COLS ROWS
#   kv_stty_same                               (the terminal settings after equal those before)
#   kv_fail "message"                          (prints the screen, exits 1)
#   kv_bundled_scenarios, kv_config MODE, kv_training_battle [kv_start options...]
#   kv_refused "OPTIONS"...                    (each set of options refused with status 2)
#   kv_x_server                                (the window tests: Xvfb on DISPLAY, $game killed at exit)
# The command-line tool tests use no screen; their checks count failures instead:
#   kv_fault "message", kv_expect CODE "description" -- command...   (count in $kv_failures)
# Rows and columns count from 1, as the game counts them.

set -u
export LC_ALL=C.UTF-8  # ${var:offset:length} counts characters, not bytes

if [ $# -lt 1 ] || [ ! -x "$1" ]; then
    echo "usage: bash $0 <path-to-korvalis> [build-dir]" >&2
    exit 2
fi
KV_BIN=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
KV_BUILD=${2:-$(dirname "$KV_BIN")}
KV_SOCK="kv$$"
KV_DIR=$(mktemp -d "${TMPDIR:-/tmp}/kv-e2e.XXXXXX")
KV_SESSION=kv

kv_cleanup() {
    timeout 5 tmux -L "$KV_SOCK" kill-server >/dev/null 2>&1 || true
    rm -rf "$KV_DIR"
}
trap kv_cleanup EXIT
trap 'exit 130' INT TERM HUP

# The server keeps a finished pane (to read its last screen and exit status) and shows no status
# line, so the pane is as large as the window.
cat >"$KV_DIR/.tmux.conf" <<'EOF'
set -g remain-on-exit on
set -g status off
set -g history-limit 100
EOF

kv_tmux() { timeout 10 tmux -L "$KV_SOCK" -f "$KV_DIR/.tmux.conf" "$@"; }

kv_fail() {
    echo "FAIL: $*" >&2
    if kv_tmux has-session -t "$KV_SESSION" 2>/dev/null; then
        echo "---- screen ----" >&2
        kv_screen >&2 || true
        echo "----------------" >&2
    fi
    if [ -s "$KV_DIR/.stderr" ]; then
        echo "---- stderr ----" >&2
        cat "$KV_DIR/.stderr" >&2
    fi
    exit 1
}

kv_start() {
    command -v tmux >/dev/null ||
        { echo "FAIL: tmux is not installed (scripts/setup installs it)" >&2; exit 1; }
    local cols=80 rows=25 envs=() place=--top-left job=0
    while [ $# -gt 0 ]; do
        case "$1" in
            -s) cols=${2%x*}; rows=${2#*x}; shift 2 ;;
            -c) place=""; shift ;;
            --env) envs+=("$2"); shift 2 ;;
            -j) job=1; shift ;;
            *) break ;;
        esac
    done
    local cmd
    # (A trap, not an ignored signal: korvalis gets Ctrl-C with its default action.)
    cmd="trap : INT; env -u LINES -u COLUMNS TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8"
    local e
    for e in ${envs[@]+"${envs[@]}"}; do cmd+=" $(printf '%q' "$e")"; done
    cmd+=" $(printf '%q' "$KV_BIN")"
    [ -n "$place" ] && cmd+=" $place"
    for e in "$@"; do cmd+=" $(printf '%q' "$e")"; done
    # The shell stays as the pane's process and notes how korvalis ended (128 + N: signal N).
    # Its standard error goes to a file (kv_stderr), so nothing races tmux for the last screen.
    # The terminal's settings before and after (kv_stty_same).
    rm -f "$KV_DIR/.status" "$KV_DIR/.stty0" "$KV_DIR/.stty1"
    cmd="stty -g >.stty0; $cmd"
    if [ "$job" = 1 ]; then
        # Job control, as in a player's shell: when the game stops, the shell notes its status
        # and the terminal's settings, waits for the file .cont, then brings the game back (fg).
        cmd="set -m; $cmd 2>.stderr; echo \$? >.status; stty -g >.stty-stopped;"
        cmd+=" while [ ! -e .cont ]; do sleep 0.1; done; fg; echo \$? >.status;"
        cmd+=" stty -g >.stty1"
    else
        cmd+=" 2>.stderr; echo \$? >.status; stty -g >.stty1"
    fi
    kv_tmux new-session -d -s "$KV_SESSION" -x "$cols" -y "$rows" -c "$KV_DIR" "$cmd" ||
        kv_fail "tmux could not start a session"
}

kv_screen() { kv_tmux capture-pane -p -t "$KV_SESSION"; }

# One row of the pane (1-based), trailing blanks removed by tmux.
kv_row() { kv_screen | sed -n "${1}p"; }

# LEN characters from row ROW, column COL.
kv_text_at() {
    local line
    line=$(kv_row "$1")
    printf '%s' "${line:$(($2 - 1)):$3}"
}

kv_wait_text() {
    local text=$1 secs=${2:-10} i
    for ((i = 0; i < secs * 10; i++)); do
        kv_screen 2>/dev/null | grep -qF -- "$text" && return 0
        sleep 0.1
    done
    kv_fail "\"$text\" did not appear within ${secs}s"
}

kv_wait_at() {
    local row=$1 col=$2 text=$3 secs=${4:-10} i
    for ((i = 0; i < secs * 10; i++)); do
        [ "$(kv_text_at "$row" "$col" "${#text}")" = "$text" ] && return 0
        sleep 0.1
    done
    kv_fail "\"$text\" not at row $row, column $col within ${secs}s (found \"$(kv_text_at "$row" "$col" "${#text}")\")"
}

kv_keys() { kv_tmux send-keys -t "$KV_SESSION" "$@"; }

kv_pane() { kv_tmux display-message -p -t "$KV_SESSION" "$1"; }

# The korvalis process: the one child of the pane's shell.
kv_pid() {
    local sh pid i
    sh=$(kv_pane '#{pane_pid}')
    for ((i = 0; i < 50; i++)); do
        pid=$(pgrep -P "$sh" | head -1)
        [ -n "$pid" ] && { echo "$pid"; return 0; }
        sleep 0.1
    done
    kv_fail "no korvalis process under the pane"
}

# What korvalis wrote on its standard error.
kv_stderr() { cat "$KV_DIR/.stderr" 2>/dev/null; }

# The exit status of korvalis once the pane is dead (128 + N when signal N ended it).
kv_status() { cat "$KV_DIR/.status" 2>/dev/null; }

# True when the terminal's settings (stty -g) after korvalis ended are those before it started.
kv_stty_same() { [ -s "$KV_DIR/.stty0" ] && cmp -s "$KV_DIR/.stty0" "$KV_DIR/.stty1"; }

kv_wait_dead() {
    local secs=${1:-10} i
    for ((i = 0; i < secs * 10; i++)); do
        [ "$(kv_pane '#{pane_dead}')" = 1 ] && return 0
        sleep 0.1
    done
    kv_fail "korvalis still running after ${secs}s"
}

kv_resize() { kv_tmux resize-window -t "$KV_SESSION" -x "$1" -y "$2"; }

# Writes the display configuration the game reads at start-up (1 CGA, 2 EGA, 3 VGA, 4 Hercules).
kv_config() { printf '%s\n' "$1" >"$KV_DIR/KV.CFG"; }

# Copies the bundled scenarios into the game's folder.
# kv_answer "prompt text" keys...: waits for the prompt, then types the keys.
kv_answer() {
    local prompt=$1
    shift
    kv_wait_text "$prompt"
    kv_keys "$@"
}

kv_bundled_scenarios() {
    cp "$KV_BUILD"/scenarios/* "$KV_DIR/" || kv_fail "no bundled scenarios in $KV_BUILD/scenarios"
}

# Starts korvalis (seed 5, fast, with the options given) on a two-player battle of TRAINING at
# visibility 10, sides Blue and Red, and waits for the first ship's command prompt.
kv_training_battle() {
    kv_start "$@" --seed=5 --fast
    kv_wait_at 18 5 "Enter Scenario:"
    kv_keys training Enter
    kv_wait_text "Enter Visibility:"
    kv_keys 10 Enter
    kv_wait_text "another player (2)?"
    kv_keys 2 Enter
    kv_wait_text "Enter name of side 1"
    kv_keys Blue Enter Red Enter
    kv_wait_at 23 1 "Enter Command"
}

# kv_refused "OPTIONS"...: korvalis started in its folder with each set of options (split at
# spaces) refuses it: exit status 2 and a line "korvalis: ..." on stderr.
kv_refused() {
    local bad out rc
    for bad in "$@"; do
        out=$(cd "$KV_DIR" && "$KV_BIN" $bad 2>&1 >/dev/null </dev/null)
        rc=$?
        [ "$rc" = 2 ] && grep -q "^korvalis: " <<<"$out" || kv_fail "$bad: exit status $rc, '$out'"
    done
}

# ---- the window tests ----
# kv_x_server: an X server of its own (Xvfb) on DISPLAY. Where Xvfb or xdotool is missing the test
# is skipped (a failure on CI). On exit the game whose pid is in $game is killed, then the server.
kv_x_server() {
    if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
        [ -n "${CI:-}" ] && kv_fail "Xvfb and xdotool are missing (scripts/setup installs them)"
        echo "skipped: Xvfb or xdotool is not installed"
        exit 0
    fi
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$KV_DIR/.display" 2>/dev/null &
    kv_xvfb=$!
    game=
    trap kv_stop_x EXIT
    local i
    for i in $(seq 50); do [ -s "$KV_DIR/.display" ] && break; sleep 0.1; done
    [ -s "$KV_DIR/.display" ] || kv_fail "Xvfb did not start"
    export DISPLAY=":$(head -1 "$KV_DIR/.display")"
}

kv_stop_x() {
    [ -n "$game" ] && kill "$game" 2>/dev/null
    kill "$kv_xvfb" 2>/dev/null
    wait 2>/dev/null
    kv_cleanup
}

# ---- checks of the command-line tools ----
kv_failures=0

kv_fault() { echo "FAIL: $*"; kv_failures=$((kv_failures + 1)); }

# kv_expect CODE DESCRIPTION -- COMMAND...: runs the command, keeps its output in $KV_DIR/out and
# $KV_DIR/err, and counts a failure unless it exits with CODE.
kv_expect() {
    local want=$1 what=$2
    shift 3
    "$@" >"$KV_DIR/out" 2>"$KV_DIR/err"
    local got=$?
    [ "$got" -eq "$want" ] ||
        kv_fault "$what: exit $got, wanted $want; stderr: $(head -3 "$KV_DIR/err")"
}
