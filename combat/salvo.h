#pragma once
// Salvo resolution: hits, near misses and misses, shell by shell.

#include "core/game.h"

namespace kv {

void resolveSalvo(Game& g);

}  // namespace kv
