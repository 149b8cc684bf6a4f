#pragma once
// The loss of one ship of a group of like ships.

#include "core/game.h"

namespace kv {

// True when a hit too heavy for one ship of t's group costs the group a ship: t stands for two
// ships or more. Every caller of loseShipFromGroup asks this first; when it is false (a single
// ship, or an entry for fewer than two ships, such as 1.5 read from a file) the hit is taken as
// by one ship and applied in full.
bool losesWholeShips(const Ship& t);

// One ship of t's group is lost. Does nothing unless losesWholeShips(t).
void loseShipFromGroup(Game& g, int t);

}  // namespace kv
