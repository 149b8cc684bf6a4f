#pragma once
// Who sees whom: sighting within visibility and line of sight, and radar.

#include "core/game.h"

namespace kv {

void detectContacts(Game& g);
bool sightLineCrosses(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);

}  // namespace kv
