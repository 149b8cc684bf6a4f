# A terminal smaller than the screen asks for more room; the game goes on once it has it.
source "$(dirname "$0")/lib.sh" "$@"

kv_config 2
kv_start -s 70x20
kv_wait_at 1 1 "Korvalis needs a terminal of at least 80 x 25; this one is 70 x 20."
[ -z "$(kv_row 2)" ] || kv_fail "more than the size line on a small terminal"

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
echo "ok"
