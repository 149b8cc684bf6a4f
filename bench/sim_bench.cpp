// One minute of detection for 50 ships against 100 coastline entries, and one minute of
// movement for 50 ships, with the screen output going to the headless display.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_battle.h"
#include "sim/detection.h"
#include "sim/movement.h"

namespace {

using namespace kv;

struct Battle : kvbench::HeadlessBattle {
    // The two lines of ships with new orders, radar and torpedoes.
    Battle() {
        for (int i = 1; i <= MAX_SHIPS; ++i) {
            Ship& sh = s.ship(i);
            sh.orderedSpeed = 28;
            sh.orderedCourse = static_cast<float>((i * 91) % 360);
            sh.turnRate = i % 10 == 0 ? -1.0f : 25.0f;
            sh.radar = 3;
            sh.torpedoes.mounts = 2;
            sh.torpedoes.tubesPerMount = 4;
            sh.torpedoes.reloads = 16;
            sh.torpedoes.reloadRate = 0.5f;
        }
        // 100 coastline entries: ten runs of nine points and a break each, north of the ships,
        // so that every segment is tested and none hides anything.
        s.coastPointCount = MAX_COAST_POINTS;
        for (int k = 1; k <= MAX_COAST_POINTS; ++k) {
            const auto i = static_cast<size_t>(k);
            const bool brk = k % 10 == 0;
            s.coastX[i] = brk ? 99.0f : static_cast<float>(k) * 0.3f - 5;
            s.coastY[i] = brk ? 0.0f : 30.0f + static_cast<float>(k % 3);
        }
        // 40 shoals well away from the ships: every ship is tested against all of them.
        s.shoalCount = MAX_SHOALS;
        for (int k = 1; k <= MAX_SHOALS; ++k) {
            const auto i = static_cast<size_t>(k);
            s.shoalX[i] = 500.0f + static_cast<float>(k);
            s.shoalY[i] = -500.0f;
            s.shoalRadiusSquared[i] = 1;
        }
    }
    void resetDetection() {
        for (int i = 1; i <= MAX_SHIPS; ++i) s.ship(i).detected = 0;
    }
};

// Everyone within sight: most pairs are settled early by the "both already sighted" rule.
void BM_DetectionAllInSight(benchmark::State& state) {
    Battle b;
    b.s.visibility = 999;
    b.s.radarRange = 12;
    for (auto _ : state) {
        b.resetDetection();
        detectContacts(b.g);
        benchmark::DoNotOptimize(b.s.ships[1].detected);
    }
}
BENCHMARK(BM_DetectionAllInSight);

// The heaviest minute: all 625 enemy pairs within range, each line of sight tested against every
// coast segment, radar contacts only (no pair is settled early).
void BM_DetectionEveryPairEverySegment(benchmark::State& state) {
    Battle b;
    b.s.visibility = 1;
    b.s.radarRange = 999;
    for (auto _ : state) {
        b.resetDetection();
        detectContacts(b.g);
        benchmark::DoNotOptimize(b.s.ships[1].detected);
    }
}
BENCHMARK(BM_DetectionEveryPairEverySegment);

// The same minute without the contact report: who sees whom alone.
void BM_FindContactsEveryPairEverySegment(benchmark::State& state) {
    Battle b;
    b.s.visibility = 1;
    b.s.radarRange = 999;
    for (auto _ : state) {
        b.resetDetection();
        findContacts(b.s);
        benchmark::DoNotOptimize(b.s.ships[1].detected);
    }
}
BENCHMARK(BM_FindContactsEveryPairEverySegment);

// Lines of sight across a coast between the two lines of ships: ten islands of eight segments
// each, spread over the 6 miles between them, so that many lines pass near the coast.
void BM_FindContactsAcrossIslands(benchmark::State& state) {
    Battle b;
    b.s.visibility = 1;
    b.s.radarRange = 999;
    for (int k = 1; k <= MAX_COAST_POINTS; ++k) {
        const auto i = static_cast<size_t>(k);
        const int island = (k - 1) / 10, point = (k - 1) % 10;
        const float a = static_cast<float>(point) * 0.785f;
        b.s.coastX[i] = point == 9 ? 99.0f : static_cast<float>(island) * 1.1f + 0.3f * std::sin(a);
        b.s.coastY[i] = point == 9 ? 0.0f : 3.0f + 0.3f * std::cos(a);
    }
    for (auto _ : state) {
        b.resetDetection();
        findContacts(b.s);
        benchmark::DoNotOptimize(b.s.ships[1].detected);
    }
}
BENCHMARK(BM_FindContactsAcrossIslands);

void BM_MovementFiftyShips(benchmark::State& state) {
    Battle b;
    for (auto _ : state) {
        resolveShipMovement(b.g);
        benchmark::DoNotOptimize(b.s.ships[1].x);
    }
}
BENCHMARK(BM_MovementFiftyShips);

}  // namespace

BENCHMARK_MAIN();
