#pragma once
// The friendly ("U") and enemy ("W") torpedo data.

#include "core/game.h"

namespace kv {

void showTorpedoData(Game& g, char kind);

}  // namespace kv
