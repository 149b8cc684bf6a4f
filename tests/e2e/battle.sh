# A two-player battle as a player fights it: scenario, setup, the status display, a salvo with
# its totals in the panel, a minute ended with "0", a save with "Continue game? ", and "R" at the
# end giving the terminal back.
source "$(dirname "$0")/lib.sh" "$@"

kv_bundled_scenarios
kv_config 2
kv_start --seed=5 --fast

kv_wait_at 18 5 "Enter Scenario:"
kv_keys rivplate Enter
kv_wait_at 18 5 "Enter Scenario: RIVPLATE"
kv_wait_text "Enter Visibility:"
kv_keys 20 Enter
kv_wait_text "another player (2)?"
kv_keys 2 Enter
kv_wait_text "Side 2:  ADMIRAL GRAF SPEE."
kv_wait_text "Enter name of side 1 :"
kv_keys Allies Enter
kv_wait_text "Enter name of side 2 :"
kv_keys Germany Enter

# The first ship's status display, minute 1, with its side's name.
kv_wait_at 23 1 "Enter Command"
kv_wait_at 1 54 "EXETER            Time   1"
kv_wait_at 2 54 "Allies"
kv_wait_at 10 54 "Fwd     2   8.0''   600"

# The forward turrets fire at the enemy named by its first letters.
kv_keys Up
kv_wait_text "Enter Target:"
kv_keys adm Enter
kv_wait_at 17 54 "Firing on ADMIRAL GRAF SPEE"
kv_wait_at 18 54 " 20 shells fired"
kv_wait_text "penetrating hits"
kv_wait_text "near misses"
# The panel keeps the salvo until the status display is drawn again ("S").
kv_keys s
kv_wait_at 10 54 "Fwd     2   8.0''   580"

# The same turrets cannot fire twice in one minute.
kv_keys Up
kv_wait_text "Guns have already fired"

# "0" ends each turn; the next ship of the minute follows, then minute 2 begins.
kv_keys 0
kv_wait_at 1 54 "AJAX & ACHILLES"
kv_keys 0
kv_wait_at 1 54 "ADMIRAL GRAF SPEE"
kv_wait_at 2 54 "Germany"
kv_keys 0
kv_wait_at 1 54 "EXETER            Time   2"

# "Q" saves the battle and asks whether to go on.
kv_keys q
kv_wait_text "Enter Save File:"
kv_keys duel Enter
kv_wait_text "Continue game?"
[ -n "$(find "$KV_DIR" -maxdepth 1 -iname 'duel.kv')" ] || kv_fail "no DUEL.KV after the save"
kv_keys y Enter
kv_wait_at 1 54 "EXETER            Time   2"

# Saving again and not going on leads to the choice of another battle; "R" ends the program.
kv_keys q
kv_wait_text "Enter Save File:"
kv_keys Enter
kv_wait_text "Continue game?"
kv_keys n Enter
kv_wait_text "or 'R' to return to DOS:"
kv_keys r Enter
kv_wait_dead
[ "$(kv_status)" = 0 ] || kv_fail "exit status '$(kv_status)' after R, expected 0"
[ "$(kv_pane '#{alternate_on}')" = 0 ] || kv_fail "alternate screen left on after R"
echo "ok"
