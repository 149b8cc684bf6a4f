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
// The selection screen as graphicsSelection, returning the mode chosen (1 to 4), or 0 when the
// entry was no valid mode (nothing changed).
int selectGraphicsMode(Game& g);
// The graphics screen of a display mode (1 CGA, 2 EGA, 3 VGA, 4 Hercules; others CGA).
ScreenMode screenModeFor(float displayMode);
// Switches the console to the graphics screen of s.displayMode.
void enterGraphicsScreen(Game& g);

}  // namespace kv
