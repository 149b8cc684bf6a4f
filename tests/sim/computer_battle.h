#pragma once
// The battle the tests of the computer's ship turns start from.

#include "tests/support/headless_game.h"

namespace kvtest {

// A fresh battle in which the computer commands side 1, caught in the middle of its moves (its
// screen already up): the console fast, no draws scripted, visibility 20 miles, minute 7.
inline void startComputerBattle(HeadlessGame& h) {
    h.con.setFast(true);
    h.rnd = kv::ScriptedRandom{};
    h.newBattle(2);
    h.s.computerOpponent = 1;
    h.s.visibility = 20;
    h.s.battleTime = 7;
    h.s.computerJustMoved = 1;
}

}  // namespace kvtest
