#pragma once
// The force status ("5") and the ship data sheet ("A").

#include "core/game.h"

namespace kv {

void showForceStatus(Game& g);
void showShipData(Game& g, int ship);

}  // namespace kv
