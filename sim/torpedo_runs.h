#pragma once
// Torpedo spreads in the water: their runs and hits.

#include "core/game.h"

namespace kv {

void runTorpedoPhase(Game& g);

}  // namespace kv
