# What a player has is not lost: a save under a bundled scenario's name is refused and the bundled
# file stays byte for byte; a save says where it went; the battle log (Ctrl-P) shows the lines that
# scrolled away.
source "$(dirname "$0")/lib.sh" "$@"

kv_bundled_scenarios
kv_config 2
kv_training_battle

kv_keys q
kv_wait_text "Enter Save File:"
kv_keys training Enter
kv_wait_at 24 1 "Not saved: training comes with the game; try another name, like training2"
kv_wait_text "Continue game?"
kv_keys y Enter
cmp -s "$KV_BUILD/scenarios/TRAINING.KV" "$KV_DIR/TRAINING.KV" || kv_fail "TRAINING.KV was changed"
[ -z "$(find "$KV_DIR" -maxdepth 1 -iname 'training.kv' ! -name TRAINING.KV)" ] ||
    kv_fail "a second TRAINING file beside the bundled one"

# The prompt window has moved on: the refusal is only in the battle log.
kv_wait_at 24 1 "Enter Command"
kv_screen | grep -qF "Not saved:" && kv_fail "the refusal has not scrolled away yet"
kv_keys C-p
kv_wait_at 1 1 "Battle log: lines 1 to"
kv_wait_text "Minute 1 — AVENGER"
kv_wait_text "Enter Save File: training"
kv_wait_text "Not saved: training comes with the game"
kv_wait_text "other keys: back"
kv_keys Escape
kv_wait_at 1 54 "AVENGER"
kv_wait_at 23 1 "Continue game? y"
kv_wait_at 24 1 "Enter Command"

# A save under a name of the player's own says where it went.
kv_keys q
kv_wait_text "Enter Save File:"
kv_keys mine Enter
kv_wait_text "Saved as mine.kv"
[ -f "$KV_DIR/mine.kv" ] || kv_fail "no mine.kv after the save"
echo "ok"
