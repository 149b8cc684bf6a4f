#pragma once
// The tactical map.

#include "core/game.h"

namespace kv {

void drawTacticalMap(Game& g);
void enterMapScale(Game& g);

}  // namespace kv
