#pragma once
// The computer opponent.

#include "core/game.h"

namespace kv {

// One turn of a ship of side 1 commanded by the computer: gunfire, at most one torpedo spread,
// course and speed, and shoal avoidance (only the last while the side is surprised).
void computerShipTurn(Game& g, int ship);
// The start of every computer ship's turn: while its side is surprised, only the shoal avoidance
// and false (the turn is over); else the text window is cleared before the side's first move and
// the ship becomes the last one ordered, and true.
bool beginComputerShipTurn(Game& g, int ship);
// Turns the ship's ordered course 120 degrees off the nearest shoal when its edge is within 1.3
// miles and the course does not already point away; the ship then keeps clear for two turns.
void avoidShoals(BattleState& s, int ship);

}  // namespace kv
