#pragma once
// The "Q" command's save dialogue.

#include "core/game.h"

namespace kv {

// "Enter Save File: ", then the battle written as NAME.kv in the current directory; a refused
// name or a failed write is reported on one line and the battle goes on.
void saveGame(Game& g);

}  // namespace kv
