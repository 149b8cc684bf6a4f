#pragma once
// Shell penetration, damage effects, flooding and hull damage.

#include "core/game.h"

namespace kv {

void resolveShellHit(Game& g);
Penetration penetrationTest(Game& g, float armour);
void floodShip(Game& g);
void applyHullDamage(Game& g);

}  // namespace kv
