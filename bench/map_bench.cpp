// One drawing of the tactical map with 50 ships, 100 coastline entries and 40 land fills, into the
// headless display, on the CGA, EGA and VGA screens: ten islands with four shoals each, and once
// more with the last island left open, so that its fills flood the whole sea.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "core/battle_state.h"
#include "core/config.h"
#include "core/game.h"
#include "core/random.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"
#include "ui/map.h"

namespace {

using namespace kv;

constexpr float kCx = 40, kCy = 40;

void fillBattle(BattleState& s, int mode, bool openCoasts) {
    clearBattleState(s);
    s.displayMode = static_cast<float>(mode);
    s.mapScale = 10;
    s.currentShip = 1;
    s.shipCount = MAX_SHIPS;
    for (int i = 1; i <= MAX_SHIPS; ++i) {
        Ship& sh = s.ship(i);
        sh.name = "Ship " + std::to_string(i);
        sh.side = static_cast<float>(i % 2);
        sh.flotation = 80;
        sh.detected = static_cast<int16_t>(i % 3);  // sighted, radar contacts and unseen enemies
        sh.course = static_cast<int16_t>(i * 37 % 360);
        sh.speed = 25;
        sh.x = kCx - 9 + static_cast<float>(i % 10) * 2.0f;
        sh.y = kCy - 9 + static_cast<float>(i / 10) * 3.5f;
    }
    s.ship(1).x = kCx;  // the current ship in the middle of the islands
    s.ship(1).y = kCy;
    // Ten islands of nine points each, closed by a separator: 100 entries.
    for (int k = 0; k < 10; ++k) {
        const float ix = kCx - 7 + static_cast<float>(k % 5) * 3.5f;
        const float iy = kCy - 5 + static_cast<float>(k / 5) * 9.0f;
        for (int p = 0; p < 9; ++p) {
            const float a = static_cast<float>(p) * 0.698f;
            ++s.coastPointCount;
            s.coastX[static_cast<size_t>(s.coastPointCount)] = ix + 1.2f * std::cos(a);
            s.coastY[static_cast<size_t>(s.coastPointCount)] = iy + 1.2f * std::sin(a);
        }
        // The separator closes the island. Left out after the last one, that island stays open
        // and its fills leak out into the whole sea.
        if (!(openCoasts && k == 9)) {
            ++s.coastPointCount;
            s.coastX[static_cast<size_t>(s.coastPointCount)] = 99;
            s.coastY[static_cast<size_t>(s.coastPointCount)] = 0;
        }
        // Four shoals inside each island.
        for (int j = 0; j < 4; ++j) {
            ++s.shoalCount;
            const auto n = static_cast<size_t>(s.shoalCount);
            s.shoalX[n] = ix - 0.3f + 0.2f * static_cast<float>(j);
            s.shoalY[n] = iy;
            s.shoalRadiusSquared[n] = 0.25f;
        }
    }
    for (int k = 1; k <= 20; ++k) {
        TorpedoSpread& sp = s.spreads[static_cast<size_t>(k)];
        sp.countAndDiameter = 4.21f;
        sp.target = static_cast<float>(k % 2 + 1);
        sp.speed = 36;
        sp.course = static_cast<float>(k * 17);
        sp.x = kCx - 8 + static_cast<float>(k % 8) * 2.0f;
        sp.y = kCy + 6 - static_cast<float>(k / 8) * 2.0f;
    }
}

void drawMap(benchmark::State& state, bool openCoasts) {
    const int mode = static_cast<int>(state.range(0));
    HeadlessBackend backend;
    Display display;
    Console con(display, backend);
    BattleState s;
    ScriptedRandom rnd;
    Game g{s, con, rnd};
    fillBattle(s, mode, openCoasts);
    con.screen(screenModeFor(static_cast<float>(mode)));
    const int bottom = mode == 3 ? 413 : mode == 2 ? 302 : 173;
    display.setViewport(1, 1, 413, bottom, 1);
    for (auto _ : state) {
        s.mapTorpedoFlags = 3;
        drawTacticalMap(g);
        benchmark::DoNotOptimize(display.pixel(200, 100));
    }
    int land = 0;  // pixels in the land colour after a drawing, to show what was filled
    for (int y = 0; y <= bottom; ++y)
        for (int x = 0; x <= 413; ++x) land += display.pixel(x, y) == (mode == 1 ? 1 : 2);
    state.counters["landPixels"] = land;
}

void BM_MapIslands(benchmark::State& state) { drawMap(state, false); }
void BM_MapOpenCoastFloods(benchmark::State& state) { drawMap(state, true); }

BENCHMARK(BM_MapIslands)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapOpenCoastFloods)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
