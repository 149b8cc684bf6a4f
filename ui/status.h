#pragma once
// The ship status display: map viewport, status panel and prompt window.

#include "core/game.h"
#include "screen/layout.h"

namespace kv {

// Clears the screen and draws the map viewport of the display mode (with its border), the map
// and the panel of currentShip; leaves the prompt window cleared with the cursor at its top.
// A pending "S" is discarded (the display it asks for is this one).
void showStatus(Game& g);
// The panel alone, drawn again in place (no clearing, no map), then the prompt window cleared.
void redrawStatusPanel(Game& g);

}  // namespace kv
