// Loading and saving the largest scenario: 50 ships and 100 running spreads.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/files.h"
#include "core/scenario_file.h"

using namespace kv;
namespace fs = std::filesystem;

namespace {

// Fills every ship slot, 1 to MAX_SHIPS, and every spread slot, 1 to MAX_SPREADS, with non-zero
// values. The file then carries the most the format holds. The land file name is eight characters,
// padded with spaces.
std::unique_ptr<BattleState> largestBattle() {
    auto s = std::make_unique<BattleState>();
    clearBattleState(*s);
    s->shipCount = MAX_SHIPS;
    s->landFileName = "COAST   ";
    s->battleTime = 17;
    for (int i = 1; i <= MAX_SHIPS; ++i) {
        Ship& sh = s->ship(i);
        sh.name = "SHIP " + std::to_string(i);
        sh.length = 745.3f;
        sh.beam = 108.3f;
        sh.flotation = 320;
        // Alternates the sides: odd numbers go to side 1 and even numbers to side 0, so each side
        // gets half the ships.
        sh.side = static_cast<float>(i % 2);
        sh.turnRate = 22.5f;
        sh.shipsInGroup = 1;
        for (int k = 1; k <= GUN_GROUPS; ++k) {
            TurretGroup& g = sh.guns[static_cast<size_t>(k)];
            g.turrets = 2;
            g.gunsPerTurret = 2;
            g.rateOfFire = 2.5f;
            g.ammunition = 400;
            g.calibre = 15;
            g.shellWeight = 1764;
        }
        sh.torpedoes.mounts = 2;
        sh.torpedoes.mediumSpeed = 36;
        sh.x = static_cast<float>(i) * 0.7f;
        sh.y = static_cast<float>(i) * -0.3f;
    }
    for (int k = 1; k <= MAX_SPREADS; ++k) {
        TorpedoSpread& t = s->spreads[static_cast<size_t>(k)];
        // Keeps each target a valid ship number from 1 to MAX_SHIPS. For example, k = MAX_SHIPS
        // gives 1 + 0 = 1.
        t.target = static_cast<float>(1 + k % MAX_SHIPS);
        t.countAndDiameter = 4.21f;
        t.endTime = 30;
        t.launchTime = 12;
    }
    return s;
}

// A scratch directory for the files of one benchmark, removed afterwards.
struct Scratch {
    // Member initializers run before the constructor body, so the old working directory is
    // captured before the switch. The process id in the name keeps runs going at the same time out
    // of each other's folders.
    fs::path old = fs::current_path();
    fs::path dir = fs::temp_directory_path() / ("kv-bench-" + std::to_string(::getpid()));
    Scratch() {
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    // Goes back to the old directory before removing the scratch one. The error_code form keeps a
    // failed removal from throwing out of the destructor.
    ~Scratch() {
        fs::current_path(old);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_EncodeScenario(benchmark::State& st) {
    auto s = largestBattle();
    for (auto _ : st) benchmark::DoNotOptimize(encodeScenario(*s, nullptr));
}
BENCHMARK(BM_EncodeScenario);

void BM_DecodeScenario(benchmark::State& st) {
    const auto bytes = encodeScenario(*largestBattle(), nullptr);
    auto out = std::make_unique<BattleState>();
    std::string error;
    // Decodes into the same state each time. Bytes processed are iterations times the encoded
    // size, so the rate is decoding throughput.
    for (auto _ : st) benchmark::DoNotOptimize(decodeScenario(bytes, "BENCH.KV", *out, error));
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeScenario);

// From the disk: name matched without regard to case, read, checked, decoded, moved in.
void BM_LoadScenario(benchmark::State& st) {
    Scratch scratch;
    const auto bytes = encodeScenario(*largestBattle(), nullptr);
    std::string error;
    // Written once, before timing, under a name whose case differs from the one loaded. Each load
    // therefore goes through the case-insensitive match.
    writeFileAtomically("bench.KV", bytes, error);
    auto s = std::make_unique<BattleState>();
    for (auto _ : st) benchmark::DoNotOptimize(loadScenario(*s, "BENCH", error));
}
BENCHMARK(BM_LoadScenario);

// A whole save: encoded, written to a temporary file, flushed to the disk, renamed over the old.
void BM_SaveScenario(benchmark::State& st) {
    Scratch scratch;
    auto s = largestBattle();
    std::string error;
    for (auto _ : st) {
        const auto bytes = encodeScenario(*s, nullptr);
        // Uses the same name every time, so each save replaces the file the previous iteration
        // wrote.
        benchmark::DoNotOptimize(writeFileAtomically("BENCH.kv", bytes, error));
    }
}
BENCHMARK(BM_SaveScenario)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
