#pragma once
// The cycle of one minute of battle: end-of-battle test, detection, the clock, the order phase,
// movement, torpedoes and the disengagement rule.

#include <functional>

#include "core/game.h"
#include "flow/final_report.h"

namespace kv {

// Points of a battle that a watcher (a recording, a replay) is told of: the title and setup before
// the first minute, the order phase of a minute (the clock just advanced, detection made), its
// resolution (after the last ship's turn), and the end of the battle (before the final report).
enum class CyclePoint { Setup, OrderPhase, Resolution, BattleOver };

// The steps of a minute that belong to other parts of the program. They default to the real
// ones; tests replace them to watch the order of a minute.
struct CyclePhases {
    std::function<void(Game&)> detect;      // detection and the contact report
    std::function<void(Game&)> shipTurn;    // one ship's turn, currentShip set
    std::function<void(Game&)> endOfTurn;   // after each turn: a ship that has sunk is reported
    std::function<void(Game&)> movement;    // every ship moves and is tested against the shoals
    std::function<void(Game&)> torpedoes;   // every spread runs
    std::function<void(Game&, CyclePoint)> reached;  // told of each point; empty: nobody watches
    // After "Ships have disengaged": whether the players go on ("Continue game? " by default).
    std::function<bool(Game&)> continueAfterDisengagement;
    // The end of the battle: the final report by default.
    std::function<BattleEnd(Game&)> battleOver;
    // When above 0, the battle also ends after the minute with this number has been resolved.
    float minuteLimit = 0;
    CyclePhases();
};

// Once before the first minute: jamSideName, the one draw of radarRange, and torpedoesRunning
// set when the battle was loaded with spreads in the water.
void beginPlay(Game& g);

// True when side 0 or side 1 has no ship afloat with damage below 100.
bool aSideHasNoActiveShip(const BattleState& s);

// The disengagement counter after a minute: -1 after gunfire, then 1, 2, 3 ... minutes of quiet;
// it stays 0 until the first salvo of the battle.
void countQuietMinutes(BattleState& s);

// Plays the battle from its first minute until it is over, shows the final report (not when the
// players stopped after saving, which goes straight to the play-again choice) and returns the
// players' choice of what comes next.
BattleEnd runGameCycle(Game& g, const CyclePhases& phases = CyclePhases());

}  // namespace kv
