#pragma once
// Shoal water: soundings and running aground.

#include "core/game.h"

namespace kv {

void shoalTest(Game& g, int ship);

}  // namespace kv
