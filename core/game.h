#pragma once
// The context every operation of the rules takes: the battle, the console and the draws.

#include "core/battle_events.h"
#include "core/battle_state.h"
#include "core/random.h"
#include "platform/console.h"

namespace kv {

struct Game {
    BattleState& s;
    Console& con;
    RandomSource& rnd;
    BattleEvents* events = nullptr;  // who hears what happens; null in play
};

}  // namespace kv
