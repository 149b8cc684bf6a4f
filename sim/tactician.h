#pragma once
// The tactician: a computer opponent that fights for the range where its guns hurt the enemy most
// and the enemy's hurt it least, concentrates its fire, aims its torpedoes with care and draws
// off when beaten.

#include "core/game.h"

namespace kv {

// One turn of a ship of side 1 commanded by the tactician.
void tacticianShipTurn(Game& g, int ship);

}  // namespace kv
