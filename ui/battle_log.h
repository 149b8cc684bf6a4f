#pragma once
// The battle log (Ctrl-P at the command prompt): every line the battle printed, the computer's
// turns included, under a heading for each minute and each ship's turn, on the whole screen.

#include "core/game.h"

namespace kv {

// The key of the command prompt that shows the log: Ctrl-P.
inline constexpr int BATTLE_LOG_KEY = 16;

// Shows the log, the newest line at the foot. PgUp, PgDn, Up, Down, Home and End move; "<" and
// ">" go to the previous or next minute; "/" finds a text further on and "?" one further back
// (an empty answer repeats the last); "P" shows or folds the prompts. Any other key puts the
// screen back exactly as it was and is returned.
Key showBattleLog(Game& g);

}  // namespace kv
