#pragma once
// The computer opponent.

#include "core/game.h"

namespace kv {

void computerShipTurn(Game& g, int ship);

}  // namespace kv
