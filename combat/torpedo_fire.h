#pragma once
// Torpedo fire control and launch ("*").

#include "core/game.h"

namespace kv {

void fireTorpedoes(Game& g);

}  // namespace kv
