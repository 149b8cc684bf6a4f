// One torpedo phase with all 100 spread slots running and 50 ships in the battle: each spread
// runs on and examines the 25 ships of its target's side. The spreads run along between the two
// lines of ships, too far off to hit; in the second case close enough that wakes are sighted
// and reported on the headless display. The spreads are put back before every phase.
#include <benchmark/benchmark.h>

#include <array>

#include "bench/bench_battle.h"
#include "sim/torpedo_runs.h"

namespace {

using namespace kv;

struct Battle : kvbench::HeadlessBattle {
    std::array<TorpedoSpread, MAX_SPREADS + 1> start{};

    // Spreads run east `offset` miles north of the line of side 0 (side 1 is 6 miles north).
    explicit Battle(float offset) {
        con.screen(ScreenMode::EGA);
        s.displayMode = 2;
        s.battleTime = 5;
        for (int i = 1; i <= MAX_SHIPS; ++i) {
            s.ship(i).length = 600;
            s.ship(i).beam = 60;
        }
        for (int k = 1; k <= MAX_SPREADS; ++k) {
            TorpedoSpread& sp = start[static_cast<size_t>(k)];
            sp.target = static_cast<float>(k % MAX_SHIPS + 1);
            const bool northern = s.ship(static_cast<int>(sp.target)).side == 1;
            sp.x = static_cast<float>(k % 25) * 0.4f;
            sp.y = northern ? 6.0f - offset : offset;
            sp.course = 90;
            sp.speed = 45;
            sp.countAndDiameter = 6.21f;
            sp.spreadAngle = 2;
            sp.launchTime = 4;
            sp.endTime = 100;
            sp.warhead = 700;
        }
    }
    void phase() {
        s.spreads = start;
        runTorpedoPhase(g);
    }
};

void BM_TorpedoPhaseQuiet(benchmark::State& state) {
    Battle b(3.0f);
    for (auto _ : state) {
        b.phase();
        benchmark::DoNotOptimize(b.s.spreads[MAX_SPREADS].x);
    }
}
BENCHMARK(BM_TorpedoPhaseQuiet);

void BM_TorpedoPhaseWakesSighted(benchmark::State& state) {
    Battle b(1.0f);
    for (auto _ : state) {
        b.phase();
        benchmark::DoNotOptimize(b.s.spreads[MAX_SPREADS].x);
    }
}
BENCHMARK(BM_TorpedoPhaseWakesSighted);

}  // namespace

BENCHMARK_MAIN();
