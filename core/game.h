#pragma once
// The context every operation of the rules takes: the battle, the console and the draws.

#include "core/battle_state.h"
#include "core/random.h"
#include "platform/console.h"

namespace kv {

struct Game {
    BattleState& s;
    Console& con;
    RandomSource& rnd;
};

}  // namespace kv
