#pragma once
// The tactical map.

#include "core/game.h"

namespace kv {

// Draws the map around currentShip in the viewport the status display has set (display modes 1
// to 4), with " Scale ##" below it. In mode 6 it shows the full-screen four-colour map until a key
// other than "+" or "-" is pressed, then returns to the CGA screen with displayMode 1 (the key is
// left in commandKey and not carried out).
void drawTacticalMap(Game& g);
// "N": reads a new map scale at "Enter Scale:" (kept between 1 and 50 by the next drawing).
void enterMapScale(Game& g);

// The map scale kept between 1 and 50.
float clampMapScale(float scale);
// The text cell of a ship at (x, y) on a map centred at (cx, cy) with the given scale, for the
// display mode of s; false when the ship lies outside the cells the map may use.
bool mapCell(const BattleState& s, float x, float y, float cx, float cy, float scale, int& row,
             int& col);

}  // namespace kv
