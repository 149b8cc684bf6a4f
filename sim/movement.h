#pragma once
// One minute of ship movement: turning, speed changes, torpedo reloading, two half moves.

#include "core/game.h"

namespace kv {

void resolveShipMovement(Game& g);
void advanceHalfMinute(Game& g, int ship);

}  // namespace kv
