#pragma once
// The computer opponents behind one interface: a ship's orders for one turn over the game.

#include "core/game.h"

namespace kv {

// One turn of a ship commanded by the computer, the ship's side seen as side 1.
using ShipOrders = void (*)(Game& g, int ship);

ShipOrders opponentOrders(Opponent o);

// The orders of a ship of side 1, from the opponent commanding side 1.
void computerOrders(Game& g, int ship);

}  // namespace kv
