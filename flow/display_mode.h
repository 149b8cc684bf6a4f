#pragma once
// The selection screen of the display mode, and the switch to its graphics screen.

#include "core/game.h"

namespace kv {

// The selection screen of the display mode; stores the choice in s.displayMode and "KV.CFG".
void graphicsSelection(Game& g);
// The selection screen as graphicsSelection, returning the mode chosen (1 to 4), or 0 when the
// entry was no valid mode (nothing changed).
int selectGraphicsMode(Game& g);
// Switches the console to the graphics screen of s.displayMode.
void enterGraphicsScreen(Game& g);

}  // namespace kv
