#pragma once
// The ship status display: map viewport, status panel and prompt window.

#include "core/game.h"

namespace kv {

// Clears the screen and draws the map viewport of the display mode (with its border), the map
// and the panel of currentShip; leaves the prompt window cleared with the cursor at its top.
// A pending "S" is discarded (the display it asks for is this one).
void showStatus(Game& g);
// The panel alone, drawn again in place (no clearing, no map), then the prompt window cleared.
void redrawStatusPanel(Game& g);
// Sets the text colour in the 16-colour modes (EGA, VGA) only.
void setTextColour(Game& g, int c);
// Blanks columns 54 to 80 from row 9 (fromRow9 > 0) or row 16 down to the last panel row, then
// makes the prompt rows the text window.
void clearStatusPanel(Game& g, int fromRow9);

}  // namespace kv
