# Torpedoes as a player fires them: "*" at the first ship's turn, the target by its first
# letters, the "Torpedo Data" panel with the solution, the number of torpedoes and the spread
# angle; then "U" lists the spread in the water, and a key returns to the status display.
source "$(dirname "$0")/lib.sh" "$@"

"$KV_BUILD/korvalis-scenario" compile "$(dirname "$0")/data/onespeed.toml" "$KV_DIR/ONESPEED.KV" ||
    kv_fail "the test's scenario does not compile"
kv_config 2
kv_start --seed=5 --fast

kv_wait_at 18 5 "Enter Scenario:"
kv_keys onespeed Enter
kv_wait_text "Enter Visibility:"
kv_keys 20 Enter
kv_wait_text "another player (2)?"
kv_keys 2 Enter
kv_wait_text "Enter name of side 1 :"
kv_keys Allies Enter
kv_wait_text "Enter name of side 2 :"
kv_keys Germany Enter
kv_wait_at 23 1 "Enter Command"
kv_wait_at 1 54 "EXETER            Time   1"

# The fire control: one speed only (33 knots), so no speed question.
kv_keys '*'
kv_wait_text "Enter Target:"
kv_keys adm Enter
kv_wait_at 16 61 "Torpedo Data"
kv_wait_at 17 54 "Target: ADMIRAL GRAF SPEE"
kv_wait_at 18 64 "Low Med High"
kv_wait_at 19 54 "Torp. spd  33 N/A N/A  kts"
kv_wait_at 20 54 "   course 317"
kv_wait_at 22 56 "Max run  14"
kv_wait_text "6 torpedoes loaded. Enter # of torpedoes to fire"
kv_keys 3 Enter
kv_wait_text "Enter Spread angle:"
kv_keys Enter
kv_wait_text "Enter Command"

# "U": the spread just fired, three 21-inch torpedoes.
kv_keys u
kv_wait_at 1 1 "Target           Torp Diam gyro  Cse Sp  End Run Range Bng Error   Tc"
kv_wait_at 2 1 "ADMIRAL GRAF SPEE  3   21  0.4   317 33    16     9.6  144     0   10"
kv_wait_text "Enter command:"
kv_keys s
kv_wait_at 1 54 "EXETER            Time   1"
kv_wait_text "21''  3 ( 0)"
echo "ok"
