#pragma once
// The message history (Ctrl-P at the command prompt): the lines of the prompt window, kept by the
// console, shown on the whole screen.

#include "core/game.h"

namespace kv {

// The key of the command prompt that shows the history: Ctrl-P.
inline constexpr int HISTORY_KEY = 16;

// Shows the kept lines, the newest at the foot; PgUp, PgDn, Up, Down, Home and End move through
// them, any other key puts the screen back exactly as it was and is returned.
Key showMessageHistory(Game& g);

}  // namespace kv
