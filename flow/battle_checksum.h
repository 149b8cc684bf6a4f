#pragma once
// The state of a battle in one number: what a recording notes at every minute and a replay
// compares.

#include <cstdint>

#include "core/battle_state.h"
#include "core/random.h"

namespace kv {

// FNV-1a, 64 bits, over the stored and run-time fields of the battle in a fixed order (values,
// never raw struct bytes), and the generator's state and number of draws when `rnd` is a Random.
uint64_t battleChecksum(const BattleState& s, const RandomSource* rnd);

}  // namespace kv
