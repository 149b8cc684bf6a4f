// Whole battles as korvalis-sim plays them: the computer commanding both sides, headless, no
// pauses. The fleet battle is 25 ships a side among ten islands (100 coastline entries) and 40
// shoals, for up to 120 minutes; the bundled scenarios are played as they are.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/land_file.h"
#include "core/scenario_file.h"
#include "core/scenario_text.h"
#include "bench/bench_scenario.h"
#include "flow/batch.h"

namespace {

using namespace kv;

using kvbench::scenario;

void playBattles(benchmark::State& state, const BattleState* base, float visibility,
                 Opponent opponent = Opponent::Classic) {
    if (!base) {
        state.SkipWithError("scenario not found");
        return;
    }
    BatchOptions o;
    o.opponent = {opponent, opponent};
    o.visibility = visibility;
    o.minutes = 120;
    int battle = 0;
    double minutes = 0;
    for (auto _ : state) {
        const BattleOutcome out = runBatchBattle(*base, o, battle++);
        minutes += out.minutes;
        benchmark::DoNotOptimize(out.winner);
    }
    state.counters["minutes"] = minutes / battle;
    state.counters["battles/s"] = benchmark::Counter(battle, benchmark::Counter::kIsRate);
}

void BM_FleetBattle(benchmark::State& state) {
    static const auto base = scenario(KV_SOURCE_DIR "/bench/data", "fleet50", "fleet50.lnd");
    playBattles(state, base.get(), 8);
}
BENCHMARK(BM_FleetBattle)->Unit(benchmark::kMillisecond);

// The same with the tactician commanding both sides.
void BM_FleetBattleTactician(benchmark::State& state) {
    static const auto base = scenario(KV_SOURCE_DIR "/bench/data", "fleet50", "fleet50.lnd");
    playBattles(state, base.get(), 8, Opponent::Tactician);
}
BENCHMARK(BM_FleetBattleTactician)->Unit(benchmark::kMillisecond);

void BM_TrainingBattle(benchmark::State& state) {
    static const auto base = scenario(KV_SOURCE_DIR "/scenarios", "training", "training.lnd");
    playBattles(state, base.get(), 10);
}
BENCHMARK(BM_TrainingBattle)->Unit(benchmark::kMillisecond);

void BM_RiverPlateBattle(benchmark::State& state) {
    static const auto base = scenario(KV_SOURCE_DIR "/scenarios", "rivplate", "");
    playBattles(state, base.get(), 10);
}
BENCHMARK(BM_RiverPlateBattle)->Unit(benchmark::kMillisecond);

// A whole batch on one and on two threads.
void BM_FleetBatch(benchmark::State& state) {
    static const auto base = scenario(KV_SOURCE_DIR "/bench/data", "fleet50", "fleet50.lnd");
    BatchOptions o;
    o.visibility = 8;
    o.battles = 20;
    o.jobs = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(runBatch(*base, o).minutes);
    state.counters["battles/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * o.battles,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FleetBatch)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
