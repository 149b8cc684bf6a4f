// After-action reports of a 120-minute battle of 20 ships (the first ten of each side of the
// fleet scenario, among its islands and shoals), the computer commanding both sides: the battle
// played with the report listening and without, and the chart and log written from what it
// heard.
//
// With --example=BASE it instead plays the bundled River Plate scenario (visibility 20, seed 3,
// the computer on both sides) and writes its chart and log as BASE.svg, BASE.png and BASE.md.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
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
#include "platform/display.h"
#include "platform/headless/headless_backend.h"
#include "report/after_action.h"

namespace {

using namespace kv;

using kvbench::scenario;

// The fleet scenario cut down to the first ten ships of each side.
std::unique_ptr<BattleState> twentyShips() {
    auto s = scenario(KV_SOURCE_DIR "/bench/data", "fleet50", "fleet50.lnd");
    if (s) kvbench::keepFirstShipsOfEachSide(*s, 10);
    return s;
}

// One computer battle of up to `minutes`, heard by `rec` when given.
float playBattle(const BattleState& base, float visibility, uint64_t seed, float minutes,
                 BattleRecorder* rec) {
    HeadlessBackend backend;
    Display display;
    Console con(display, backend);
    con.setFast(true);
    auto state = std::make_unique<BattleState>(base);
    Random rnd(seed);
    Game g{*state, con, rnd};
    state->visibility = visibility;
    state->displayMode = 2;
    state->sideName = {"", "Side 1", "Side 2"};
    con.screen(ScreenMode::Text);
    CyclePhases phases;
    if (rec) {
        rec->attach(g);
        phases.reached = [rec](Game& game, CyclePoint p) { rec->reached(game, p); };
    }
    playComputerBattle(g, minutes, phases);
    return state->battleTime;
}

void BM_Battle20(benchmark::State& state) {
    static const auto base = twentyShips();
    const bool listening = state.range(0) != 0;
    uint64_t seed = 1;
    double minutes = 0, n = 0;
    for (auto _ : state) {
        BattleRecorder rec;
        minutes += playBattle(*base, 8, seed++, 120, listening ? &rec : nullptr);
        n += 1;
    }
    state.counters["minutes"] = minutes / n;
}
BENCHMARK(BM_Battle20)->Arg(0)->Arg(1)->ArgName("listening")->Unit(benchmark::kMillisecond);

void BM_ChartAndLog20(benchmark::State& state) {
    static const auto base = twentyShips();
    BattleRecorder rec;
    playBattle(*base, 8, 1, 120, &rec);
    const BattleRecord& b = rec.battles().at(0);
    const std::string dir = std::filesystem::temp_directory_path() / "kv-report-bench";
    std::filesystem::create_directories(dir);
    for (auto _ : state) {
        std::vector<std::string> written;
        std::string error;
        if (!writeBattleReport(b, dir + "/fleet20", written, error))
            state.SkipWithError(error.c_str());
    }
    state.counters["minutes"] = static_cast<double>(b.lastMinute);
    state.counters["log entries"] = static_cast<double>(b.entries.size());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ChartAndLog20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--example=", 10) != 0) continue;
        const auto base = scenario(KV_SOURCE_DIR "/scenarios", "rivplate", "");
        if (!base) return 1;
        base->scenarioName = "RIVPLATE";
        BattleRecorder rec;
        playBattle(*base, 20, 3, 120, &rec);
        std::vector<std::string> written;
        std::string error;
        if (!writeBattleReport(rec.battles().at(0), argv[i] + 10, written, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        for (const std::string& f : written) std::printf("%s\n", f.c_str());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
