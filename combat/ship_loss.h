#pragma once
// The loss of one ship of a group of like ships.

#include "core/game.h"

namespace kv {

void loseShipFromGroup(Game& g, int t);

}  // namespace kv
