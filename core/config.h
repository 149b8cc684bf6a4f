#pragma once
// The configuration file "KV.CFG": the display mode, and its selection screen.

#include "core/game.h"

namespace kv {

// The display mode kept in "KV.CFG" (1 to 4), or 0 when the file is missing or invalid.
int readConfig();
// Writes the mode to "KV.CFG". False when it cannot be written.
bool writeConfig(int mode);
// The selection screen of the display mode; stores the choice in s.displayMode and "KV.CFG".
void graphicsSelection(Game& g);

}  // namespace kv
