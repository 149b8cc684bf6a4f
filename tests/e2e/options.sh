# Command-line options, and starting without a usable terminal.
source "$(dirname "$0")/lib.sh" "$@"

run() {  # run [stdin-file] args...: sets rc, out, err
    timeout 10 "$KV_BIN" "$@" </dev/null >"$KV_DIR/out" 2>"$KV_DIR/err"
    rc=$?
    out=$(cat "$KV_DIR/out")
    err=$(cat "$KV_DIR/err")
}

run --version
[ "$rc" = 0 ] && [ "$out" = "korvalis 2.54" ] || kv_fail "--version: rc $rc, out '$out'"

run --help
[ "$rc" = 0 ] || kv_fail "--help: rc $rc"
grep -q "^usage: korvalis" <<<"$out" || kv_fail "--help shows no usage line: '$out'"
for opt in --ui= --seed= --fast --opponent= --version; do
    grep -qF -- "$opt" <<<"$out" || kv_fail "--help does not mention $opt"
done

for bad in --bogus -x --seed=abc --seed= --ui=paper --opponent=cunning extra; do
    run "$bad"
    [ "$rc" = 2 ] || kv_fail "$bad: exit status $rc, expected 2"
    [ -z "$out" ] || kv_fail "$bad: wrote to standard output: '$out'"
    grep -q "^usage: korvalis" <<<"$err" || kv_fail "$bad: no usage line on stderr: '$err'"
done

# No display to open a window on: one clear line, status 2. Auto plays in the terminal then.
unset DISPLAY WAYLAND_DISPLAY
run --ui=window
[ "$rc" = 2 ] && [ "$(wc -l <"$KV_DIR/err")" = 1 ] && grep -q "^korvalis: cannot open a window" <<<"$err" ||
    kv_fail "--ui=window: rc $rc, err '$err'"
run --phosphor=blue
[ "$rc" = 2 ] || kv_fail "--phosphor=blue: exit status $rc, expected 2"

# No terminal: standard input and output are not terminals here.
for ui in "" --ui=tty --ui=auto; do
    run $ui --seed=1
    [ "$rc" = 2 ] || kv_fail "no terminal ($ui): exit status $rc, expected 2"
    [ "$(wc -l <"$KV_DIR/err")" = 1 ] && grep -q "^korvalis: .*terminal" <<<"$err" ||
        kv_fail "no terminal ($ui): expected one line on stderr, got '$err'"
done

# A terminal of a type nobody knows: the same clear refusal, in one line.
# A terminal that cannot place the cursor is refused the same way.
for term in no-such-terminal-kv dumb; do
    kv_start --env TERM=$term
    kv_wait_dead
    [ "$(kv_status)" = 2 ] || kv_fail "TERM=$term: exit status '$(kv_status)'"
    [ "$(wc -l <"$KV_DIR/.stderr")" = 1 ] && grep -q "^korvalis: .*\"$term\"" "$KV_DIR/.stderr" ||
        kv_fail "TERM=$term: stderr '$(kv_stderr)'"
    kv_tmux kill-session -t "$KV_SESSION"
done
echo "ok"
