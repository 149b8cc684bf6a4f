// The whole program: one battle after another until the players choose to leave.
#include "flow/program.h"

#include <chrono>
#include <memory>

#include "core/game.h"
#include "core/random.h"
#include "flow/game_cycle.h"
#include "flow/situation.h"
#include "flow/startup.h"

namespace kv {

namespace {

// Without --seed every battle draws differently: the generator is seeded from the time of day.
uint64_t timeOfDaySeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

}  // namespace

int runProgram(Console& con, const ProgramOptions& opts) {
    if (opts.fast) con.setFast(true);
    Random random;
    auto state = std::make_unique<BattleState>();
    // Each turn of this loop is one battle from the title screen on; "P" at its end comes back
    // here with a cleared state and a freshly seeded generator, "R" leaves.
    for (;;) {
        clearBattleState(*state);
        uint64_t seed = opts.seed ? *opts.seed : timeOfDaySeed();
        if (opts.observer) seed = opts.observer->battleSeed(seed);
        random.reseed(seed);
        Game g{*state, con, random};
        g.opponent[1] = opts.opponent;
        CyclePhases phases;
        if (opts.observer) {
            phases.reached = [&opts](Game& game, CyclePoint p) { opts.observer->cyclePoint(game, p); };
            opts.observer->cyclePoint(g, CyclePoint::Setup);
        }
        Situation situation;
        startProgram(g, &situation);
        situation.attach(phases);
        if (runGameCycle(g, phases) == BattleEnd::Quit) return 0;
    }
}

}  // namespace kv
