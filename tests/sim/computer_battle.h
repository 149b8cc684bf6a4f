#pragma once
// The battle and the torpedoes the tests of the computer's ship turns start from.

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

// The torpedoes the tests give the computer's ship: two quadruple mounts of 21-inch torpedoes
// with 700-pound warheads, all eight tubes loaded. Speeds and runs are left as they were.
inline void fitTorpedoes(kv::Ship& ship) {
    kv::TorpedoBattery& b = ship.torpedoes;
    b.mounts = 2;
    b.tubesPerMount = 4;
    b.loaded = 8;
    b.diameter = 21;
    b.warhead = 700;
}

}  // namespace kvtest
