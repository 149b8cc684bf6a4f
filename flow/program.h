#pragma once
// The whole program: start-up, battles, the final report and the choice of another battle.

#include <cstdint>
#include <optional>

#include "core/game.h"
#include "flow/game_cycle.h"
#include "platform/console.h"

namespace kv {

// Watches a run of the program: a recording notes each battle's seed and the state at each point
// of the cycle; a replay gives the recorded seeds back and compares the state.
class ProgramObserver {
public:
    virtual ~ProgramObserver() = default;
    // The seed of the battle about to start; returns the seed to use.
    virtual uint64_t battleSeed(uint64_t seed) { return seed; }
    // A point of the battle reached (Setup comes before the title screen of each battle).
    virtual void cyclePoint(Game& /*g*/, CyclePoint /*point*/) {}
};

struct ProgramOptions {
    std::optional<uint64_t> seed;  // --seed; otherwise the time of day
    bool fast = false;             // --fast: pauses and tones take no time
    ProgramObserver* observer = nullptr;  // --record and --replay; null: nobody watches
    Opponent opponent = Opponent::Classic;  // --opponent: who commands the computer's side
};

// Runs Korvalis on the console until the player ends it; returns the exit status.
int runProgram(Console& con, const ProgramOptions& opts);

}  // namespace kv
