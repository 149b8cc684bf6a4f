// A salvo of 100 shells resolved against a group of like ships, with the screen output going
// to the headless display (pauses take no time).
#include <benchmark/benchmark.h>

#include "combat/salvo.h"
#include "screen/layout.h"
#include "core/game.h"
#include "core/random.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"
#include "tests/support/turret_group.h"

namespace {

using namespace kv;

// Builds a group of four like ships with four gun groups and torpedoes, placed at the given side
// and y. Only `s` is used by the benchmark below: Arden on side 0 fires at Bastion on side 1,
// eight units to the north.
Ship ship(const char* name, float side, float y) {
    Ship s;
    s.name = name;
    s.length = 600;
    s.beam = 60;
    s.beltArmor = 6;
    s.deckArmor = 2;
    s.flotation = 40;
    s.maxSpeed = 32;
    s.turnRate = 30;
    s.radar = 3;
    s.side = side;
    s.damageFactor = 1;
    s.shipsInGroup = 4;
    s.guns[1] = kvtest::makeGroup(3, 210, 150);
    s.guns[2] = kvtest::makeGroup(1, 30, 330);
    s.guns[3] = kvtest::makeGroup(2, 30, 150);
    s.guns[4] = kvtest::makeGroup(2, 210, 330);
    s.torpedoes.mounts = 2;
    s.torpedoes.loaded = 8;
    s.torpedoes.reloads = 8;
    s.torpedoes.warhead = 700;
    s.y = y;
    s.detected = 1;
    return s;
}

// The setup runs once, outside the timed loop. Only the target ship and the salvo inputs are set
// again on each iteration.
void BM_SalvoOf100Shells(benchmark::State& state) {
    Display display;
    HeadlessBackend backend;
    Console con(display, backend);
    con.setFast(true);
    BattleState s;
    Random rnd(7);
    Game g{s, con, rnd};
    // Cleared after the Game is built and before any field is set, so none of the values set below
    // are reset.
    clearBattleState(s);
    setJamSideNames(s);
    s.displayMode = 2;
    s.shipCount = 2;
    s.ships[1] = ship("Arden", 0, 0);
    const Ship target = ship("Bastion", 1, 8);
    s.currentShip = 1;
    s.targetShip = 2;
    s.salvo.fireDirection = 1;
    usePromptWindow(g);
    for (auto _ : state) {
        // The target is restored from its untouched copy each time, so every salvo hits the same
        // undamaged ship rather than one already damaged by earlier iterations.
        s.ships[2] = target;
        s.salvo.fireRange = 8;
        s.salvo.targetAspect = 120;
        s.salvo.hitChance = 0.2f;
        s.salvo.shellsInSalvo = 100;
        resolveSalvo(g);
        // Drops what the salvo sent to the headless backend, so it does not pile up across
        // thousands of iterations.
        backend.clearEvents();
        benchmark::DoNotOptimize(s.ships[2].damage);
    }
    // Counts shells, 100 per iteration, so the reported rate reads as shells per second.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_SalvoOf100Shells);

}  // namespace

BENCHMARK_MAIN();
